// Column-major 4 x 4 matrices, as GL reads them: a scene object's model matrix, the camera's view
// and projection. Plain arithmetic, no GL.
#pragma once

namespace rebound {
class Camera;
class GameObject;
}  // namespace rebound

namespace rebound::gles {

struct Mat4 {
  float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  float& at(int row, int col) { return m[col * 4 + row]; }
  float at(int row, int col) const { return m[col * 4 + row]; }
  Mat4 operator*(const Mat4& o) const;
};

// Rotation and lossy scale, then position: where the object's mesh lands in the world.
Mat4 ModelMatrix(const GameObject* go);
// Of the upper 3 x 3: negative when the matrix mirrors (and so turns a mesh's winding over).
float Determinant3(const Mat4& m);
// World to camera space; the camera looks along its +z with +y up.
Mat4 ViewMatrix(const GameObject* cam);
Mat4 ProjectionMatrix(const Camera& c, float aspect);

}  // namespace rebound::gles
