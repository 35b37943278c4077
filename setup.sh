#!/usr/bin/env bash
# Installs what the program needs (Debian 12, as root), builds it, and then
#   ./setup.sh run       starts the program on the user's default database
#   ./setup.sh test      checks that the sources are formatted, then runs every test
#   ./setup.sh sanitize  builds in build-san with the address and undefined-behaviour
#                        sanitizers and runs every test there
#   ./setup.sh package   builds the Debian package build/tallowmere_*.deb and checks it with lintian
# With CI set in the environment, a compiler warning fails the build.
set -euo pipefail
cd "$(dirname "$0")"

# ccache keys on paths below the checkout relative to it, so that a clone in
# another folder (a CI workspace) reuses what an earlier build compiled.
export CCACHE_BASEDIR="$PWD"
export CCACHE_NOHASHDIR=1

# Qt Charts' CMake package looks for the OpenGL module's, which qt6-charts-dev
# does not bring along.
packages=(build-essential cmake ninja-build ccache pkg-config clang-format
          qt6-base-dev qt6-base-dev-tools qt6-charts-dev libqt6opengl6-dev libgl-dev
          libsqlite3-dev libzip-dev libpugixml-dev libreadstat-dev libssl-dev libisal-dev
          qt6-translations-l10n fonts-noto-cjk xvfb xauth
          # the tests read the SPSS and Stata files back with readers of their own
          readstat pspp
          # the package: its man page, icons and the checks of its files
          help2man librsvg2-bin desktop-file-utils appstream lintian)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# Every C++ file of the checkout as clang-format writes it (cmake --build build
# --target format mends them).
check_format() {
  if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format --dry-run --Werror
  fi
}

build_type=${BUILD_TYPE:-RelWithDebInfo}
werror=OFF
if [[ -n "${CI:-}" ]]; then
  werror=ON
fi

# configure_and_build DIR [CMAKE OPTION...]
configure_and_build() {
  local dir=$1
  shift
  cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE="$build_type" -DTQ_WERROR="$werror" "$@" >/dev/null
  cmake --build "$dir"
}

# run_tests DIR: every test of that build, in home folders of their own, never
# in the user's.
run_tests() {
  # Global, so that the trap still finds it when the script ends.
  scratch=$(mktemp -d)
  trap 'rm -rf "$scratch"' EXIT
  (cd "$1" && HOME=$scratch XDG_CONFIG_HOME=$scratch/.config XDG_DATA_HOME=$scratch/.local/share \
    XDG_CACHE_HOME=$scratch/.cache ctest --output-on-failure -j"$(nproc)")
}

command=${1:-run}
if [[ "$command" != sanitize ]]; then
  configure_and_build build
fi

case "$command" in
  run)
    shift || true
    if [[ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" && -z "${QT_QPA_PLATFORM:-}" ]]; then
      exec xvfb-run -a ./build/bin/tallowmere "$@"
    fi
    exec ./build/bin/tallowmere "$@"
    ;;
  test)
    check_format
    run_tests build
    ;;
  package)
    (cd build && cpack -G DEB)
    deb=$(ls -t build/tallowmere_*.deb | head -n 1)
    # The errors fail the package; the warnings are listed.
    lintian --fail-on error --display-level '>=warning' "$deb"
    echo "$deb"
    ;;
  sanitize)
    # Qt and fontconfig are not instrumented: what they keep until exit is not
    # ours to report. The build runs instrumented tools too.
    export ASAN_OPTIONS=detect_leaks=0
    export UBSAN_OPTIONS=print_stacktrace=1
    configure_and_build build-san -DTQ_ASAN=ON -DTQ_UBSAN=ON
    run_tests build-san
    ;;
  format-check)
    check_format
    ;;
  build)
    ;;
  *)
    echo "usage: $0 [run|test|sanitize|package|build|format-check]" >&2
    exit 2
    ;;
esac
