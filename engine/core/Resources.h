// Loads templates, materials, audio clips and scenes by path from the asset sources, folders or
// an archive (engine/platform/ByteSource.h; "Object/Enemy/Object" -> Object/Enemy/Object.json in
// the first source that holds it). Everything loaded stays cached for the process. A path that
// loads nothing gives null (the reason goes to the debug log once), never an exception.
#pragma once
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/base/Math.h"
#include "engine/core/AudioClip.h"
#include "engine/core/Material.h"
#include "engine/core/Template.h"
#include "engine/platform/ByteSource.h"
#include "engine/platform/Files.h"

namespace rebound {

class GameObject;

class Log;
class World;

class Resources {
 public:
  explicit Resources(Log& log) : log_(log) {}  // load errors go there, once per path
  // Sources searched in order: the shipped assets first, then generated content (the sounds and
  // fonts made at build time), or one archive holding both.
  void AddSource(std::unique_ptr<ByteSource> source) { sources_.push_back(std::move(source)); }
  void AddRoot(std::string folder) { AddSource(std::make_unique<FolderSource>(std::move(folder))); }
  // The first source holding `path`; null when none does.
  const ByteSource* SourceOf(std::string_view path) const;

  const Template* LoadTemplate(std::string_view path);
  const Material* LoadMaterial(std::string_view path);
  const AudioClip* LoadAudioClip(std::string_view path);
  const std::vector<ObjectDef>* LoadScene(std::string_view name);
  // A file's bytes by its full relative path ("fonts/DejaVuSans.ttf"); nullopt when no source
  // has it, UnusableFile when the one that has it cannot give it (too large, damaged). Not
  // cached: the caller keeps what it needs (a font face reads its bytes for life).
  std::optional<std::string> LoadBytes(std::string_view path, size_t maxBytes = kAssetFileCap) const;

 private:
  template <class T, class Load>
  const T* Cached(std::unordered_map<std::string, std::unique_ptr<T>>& cache, std::string_view path,
                  Load&& load);
  Log& log_;
  std::vector<std::unique_ptr<ByteSource>> sources_;
  std::unordered_map<std::string, std::unique_ptr<Template>> templates_;
  std::unordered_map<std::string, std::unique_ptr<Material>> materials_;
  std::unordered_map<std::string, std::unique_ptr<AudioClip>> clips_;
  std::unordered_map<std::string, std::unique_ptr<std::vector<ObjectDef>>> scenes_;
};

// Instantiated copies are named "<name>(Clone)"; the game compares names without it.
inline constexpr std::string_view kCloneSuffix = "(Clone)";
std::string WithoutCloneSuffix(std::string name);  // removes every occurrence

// A copy of a template in `world`, its root named "<name>(Clone)"; null for a null template.
GameObject* Instantiate(World& world, const Template* t, GameObject* parent = nullptr);
GameObject* Instantiate(World& world, const Template* t, Vec3 position, Vec3 eulerAngles,
                        GameObject* parent = nullptr);

}  // namespace rebound
