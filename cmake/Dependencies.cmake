# Every third-party package the engine, the demo and the tests use, found once.
# A missing package stops the configure step with the Debian package to install.

find_package(PkgConfig QUIET)
if(NOT PkgConfig_FOUND)
  message(FATAL_ERROR "pkg-config not found: install the Debian package 'pkg-config' (scripts/install-dependencies.sh does it).")
endif()

# zorva_require_package(<cmake package> <debian package> [find_package args...])
macro(zorva_require_package name debian)
  find_package(${name} ${ARGN} QUIET)
  if(NOT ${name}_FOUND)
    message(FATAL_ERROR "CMake package '${name}' not found: install the Debian package '${debian}' (scripts/install-dependencies.sh does it).")
  endif()
endmacro()

# zorva_require_pkgconfig(<prefix> <module> <debian package>): an imported target PkgConfig::<prefix>
macro(zorva_require_pkgconfig prefix module debian)
  pkg_check_modules(${prefix} QUIET IMPORTED_TARGET GLOBAL ${module})
  if(NOT ${prefix}_FOUND)
    message(FATAL_ERROR "pkg-config module '${module}' not found: install the Debian package '${debian}' (scripts/install-dependencies.sh does it).")
  endif()
endmacro()

find_package(OpenGL QUIET)
if(NOT OpenGL_FOUND)
  message(FATAL_ERROR "OpenGL not found: install the Debian package 'libgl-dev'.")
endif()

zorva_require_package(SDL2 libsdl2-dev CONFIG)
zorva_require_package(glbinding libglbinding-dev CONFIG)
zorva_require_package(spdlog libspdlog-dev CONFIG)
zorva_require_package(fmt libfmt-dev CONFIG)
zorva_require_package(glm libglm-dev CONFIG)
zorva_require_package(nlohmann_json nlohmann-json3-dev CONFIG)
zorva_require_package(TinyGLTF libtinygltf-dev CONFIG)

# Dear ImGui: Debian's static library with the SDL2 and OpenGL3 back ends.
zorva_require_pkgconfig(IMGUI imgui libimgui-dev)
# Bullet in double precision: links the -float64 libraries and defines BT_USE_DOUBLE_PRECISION.
zorva_require_pkgconfig(BULLET bullet-float64 libbullet-dev)
# stb_image: Debian builds it as a library.
zorva_require_pkgconfig(STB stb libstb-dev)

if(ZORVA_BUILD_TESTS)
  zorva_require_package(GTest "libgtest-dev libgmock-dev" CONFIG)
  # The window tests read what the engine's window presents from the X server.
  zorva_require_package(X11 libx11-dev)
  # Runs the demo-data generator, whose output the tests compare with the committed files.
  zorva_require_package(Python3 python3 COMPONENTS Interpreter)
  include(GoogleTest)
endif()
if(ZORVA_BUILD_BENCHMARKS)
  zorva_require_package(benchmark libbenchmark-dev CONFIG)
endif()

# The SDL2 target's name differs between SDL releases; give the engine one name for it.
if(TARGET SDL2::SDL2)
  set(ZORVA_SDL2_TARGET SDL2::SDL2)
elseif(TARGET SDL2::SDL2-static)
  set(ZORVA_SDL2_TARGET SDL2::SDL2-static)
else()
  message(FATAL_ERROR "The SDL2 package offers no SDL2::SDL2 target: install the Debian package 'libsdl2-dev'.")
endif()
