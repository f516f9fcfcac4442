#!/usr/bin/env bash
# Installs what the build needs and is missing, quietly. Sourced by run.sh, test.sh, bench.sh and fuzz_grow.sh.
set -euo pipefail

varok_packages=(cmake ninja-build g++ pkg-config libgtest-dev libgmock-dev libbenchmark-dev ccache mold
  libsdl2-dev libpng-dev libjpeg-dev libpixman-1-dev clang libclang-rt-14-dev
  # The 3D device draws with OpenGL, loaded through SDL: Mesa's drivers (llvmpipe when headless).
  libgl1 libegl1 libgl1-mesa-dri
  # The XML tests compare the parser with libxml2's xmllint; the XML benchmark runs tinyxml2 beside it.
  libxml2-utils libtinyxml2-dev
  # Image codecs: JPEG-2000 through OpenJPEG; the codec tests compare with Pillow, djpeg, gif2rgb
  # and opj_decompress, and the decode benchmark runs giflib beside our GIF reader.
  libopenjp2-7-dev python3-pil libjpeg-turbo-progs giflib-tools libopenjp2-tools libgif-dev
  # System fonts: FreeType over the DejaVu faces.
  libfreetype-dev fonts-dejavu-core
  # The triangle rasteriser's clipping is checked against Boost.Geometry.
  libboost-dev
  # Sound: Ogg Vorbis through Tremor, tracker modules through libopenmpt, MP3 music through
  # libmpg123. The sound tests compare with oggdec, sox (and its Ogg writer, which makes the test
  # sounds), openmpt123 and Python's wave.
  libvorbisidec-dev libopenmpt-dev libmpg123-dev vorbis-tools sox libsox-fmt-base openmpt123 python3
  # The brush painters' benchmark runs cairo's stroking beside them.
  libcairo2-dev)
# Only the tests use these (test.sh asks for them): the matching and the markup checks are
# compared with networkx, the mask tools with scipy's labelling and a chi-square test; the MP3
# songs with sox's MP3 reader (libmad), whose writer (LAME) also makes the test song.
varok_test_packages=(python3-networkx python3-scipy python3-numpy libsox-fmt-mp3
  # The game library's saved pictures are checked by pngcheck.
  pngcheck
  # The pixels the brush paints are checked against Shapely's distances.
  python3-shapely
  # The main menu's frame is checked against ImageMagick's composite of its pictures.
  imagemagick
  # The pick lock's projection is checked against Eigen's hyperplanes and lines.
  libeigen3-dev
  # The program is killed and asked to end under a message box on a real X display, which Xvfb
  # serves; the box draws its text in the server's core fonts, and xwininfo finds the windows. The
  # pointer over the program's window on that display is moved and read through Xlib and XFixes
  # (tests/main/x_pointer.cpp).
  xvfb xfonts-base x11-utils libx11-dev libxfixes-dev)
# Only the benchmark build uses these (bench.sh asks for them): the object streams are timed
# beside Boost.Serialization's binary archives. Without it the benchmark leaves that peer out.
varok_bench_packages=(libboost-serialization-dev)

varok_install_missing() {
  local missing=()
  local p
  for p in "${varok_packages[@]}" "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get update -qq >/dev/null
  $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
}
