#!/bin/sh
# Builds the example without CMake, from what pkg-config says alone: the
# Shapes module library and the program, into OUT (default: the current
# folder). CXX and CXXFLAGS are taken from the environment.
#
#   PKG_CONFIG_PATH=PREFIX/lib/pkgconfig examples/shapes/build-with-pkg-config.sh [OUT]
set -eu
here=$(cd "$(dirname "$0")" && pwd)
out=$(cd "${1:-.}" && pwd)
cd "$here"
CXX=${CXX:-c++}
CXXFLAGS=${CXXFLAGS:-}
# guide:begin pkg-config
flags=$(pkg-config --cflags --libs interfacecreation)
module=$(pkg-config --variable=module interfacecreation)
# shellcheck disable=SC2086 # the flags are separate words
$CXX -std=c++17 $CXXFLAGS -shared -fPIC -fvisibility=hidden \
  ShapesModule.cpp $flags -o "$out/libShapes.so"
# shellcheck disable=SC2086
$CXX -std=c++17 $CXXFLAGS shapes.cpp $flags -o "$out/shapes" \
  -DINTERFACECREATION_MODULE="\"$module\"" \
  -DSHAPES_MODULE="\"$out/libShapes.so\""
# guide:end pkg-config
