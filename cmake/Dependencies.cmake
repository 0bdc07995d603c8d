# Host libraries, all from Debian packages (scripts/install-deps.sh).
find_package(SDL2 2.26 CONFIG REQUIRED)
find_package(ZLIB REQUIRED)
find_package(PNG REQUIRED)
find_package(JPEG REQUIRED)
find_package(Snappy CONFIG REQUIRED)
find_package(Threads REQUIRED)
# Xlib and the shape extension: window shapes and stacking under X11 (platform/window_x11.cpp).
find_package(X11 COMPONENTS Xext)
find_package(PkgConfig REQUIRED)
pkg_check_modules(WEBP IMPORTED_TARGET libwebp)
# Ogg Vorbis sound (sound/), and the encoder the demo's asset tool writes its music with.
pkg_check_modules(VORBIS REQUIRED IMPORTED_TARGET ogg vorbis vorbisfile)
pkg_check_modules(VORBISENC IMPORTED_TARGET vorbisenc)
# Theora movies played into layers (media/), and the encoder of mvtool movie.
pkg_check_modules(THEORA REQUIRED IMPORTED_TARGET theoradec)
pkg_check_modules(THEORAENC REQUIRED IMPORTED_TARGET theoraenc)
# Text drawn by the engine itself (menus): FreeType glyphs, fonts found by fontconfig.
pkg_check_modules(FREETYPE REQUIRED IMPORTED_TARGET freetype2)
pkg_check_modules(FONTCONFIG REQUIRED IMPORTED_TARGET fontconfig)
if(MOVANE_TESTS)
  find_package(GTest 1.12 CONFIG REQUIRED)
endif()
if(MOVANE_BENCH)
  find_package(benchmark 1.7 CONFIG REQUIRED)
  pkg_check_modules(PIXMAN IMPORTED_TARGET pixman-1)
endif()
