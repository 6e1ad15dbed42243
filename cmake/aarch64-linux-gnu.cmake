# Cross build for 64-bit ARM Linux with Debian's cross g++ and the :arm64 library packages
# (scripts/setup --arm64), run on the build machine through qemu-user:
#   cmake --preset arm64 && cmake --build --preset arm64 && ctest --preset arm64
# The emulator runs every test binary CTest starts and every program a test starts as a child
# (REBOUND_EMULATOR in tests/), so the suite runs as it does natively. The tools that make content
# at build time (the synthesiser, the icon painter) are built for the build machine instead, in
# build/<preset>/host-tools (cmake/HostTools.cmake).
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)
set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)

# Debian's multiarch layout: the target's libraries and .pc files sit in /usr/lib/aarch64-linux-gnu
# beside the host's, headers are shared. The triplet's pkg-config reads only the target's.
set(PKG_CONFIG_EXECUTABLE aarch64-linux-gnu-pkg-config CACHE FILEPATH "pkg-config for the target")
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
# jni.h's machine part and libjvm.so come from the target's JDK; javac stays the host's.
set(JAVA_HOME /usr/lib/jvm/java-17-openjdk-arm64 CACHE PATH "JDK used for jni.h and the test JVM")

# qemu-user finds the target's loader and libraries in the same multiarch folders, so it needs no
# sysroot (-L). The static build of it: a dynamic qemu's own libraries would show up in what a test
# asks the target's dynamic loader to list (LD_DEBUG), and its loader would take LD_* meant for the
# program.
find_program(REBOUND_QEMU_AARCH64 qemu-aarch64-static REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${REBOUND_QEMU_AARCH64})
