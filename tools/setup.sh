#!/usr/bin/env bash
# Makes sure the Debian 12 packages the build needs are present. Cheap when
# they already are, because ./throng runs it before every build.
#
# Usage: tools/setup.sh [GROUP...]   (GROUP names an entry of `optional` below)
#
# THRONG_SETUP_FAKE_NONROOT=1 makes a root shell take the non-root path, so
# that path can be tried without a second user account.
set -euo pipefail

# Needed by every build. Add a package under the purpose it serves.
packages=(
    # compiler and build tools
    cmake g++ pkg-config ninja-build
    # tests: googletest ships the sources, the -dev packages the libraries and CMake config
    googletest libgtest-dev libgmock-dev
    # benchmarks
    libbenchmark-dev
    # libraries the engine and game use
    libglm-dev nlohmann-json3-dev libcli11-dev libspdlog-dev libfmt-dev
    # physics
    libbullet-dev
    # audio output, haptics and controller rumble (the sounds are committed, so no sox)
    libsdl2-dev libsdl2-mixer-dev
    # the game window: OpenGL headers and libraries, Mesa's software driver for
    # windows without a GPU, and stb (header only: PNG screenshots, the font atlas)
    libgl-dev libegl-dev libgl1-mesa-dri libstb-dev
    # the scene editor's panels (Dear ImGui, with its SDL2 and OpenGL 3 backends)
    libimgui-dev
    # window tests: a virtual X display and real mouse input for the window
    xvfb xauth xdotool
    # the level tools and their tests, and the lint script's reading of the compile commands
    python3
)

# Installed only when asked for by name, for work that the build itself does not need.
declare -A optional=(
    [lint]="clang-format clang-tidy"
    # the fuzz preset: clang, and the runtimes with libFuzzer and the sanitizers,
    # which clang only recommends (so --no-install-recommends would leave them out)
    [fuzz]="clang libclang-rt-dev"
    # the web build (./throng web): Emscripten, whose JavaScript tools need
    # Debian's node modules (NODE_PATH=/usr/share/nodejs); dpkg-dev unpacks
    # Bullet's source package, which the web build compiles with emcc; and
    # the browser its tests drive headless
    [web]="emscripten dpkg-dev chromium"
)

for group in "$@"; do
    if [[ -z ${optional[$group]+set} ]]; then
        echo "setup: unknown group '$group' (known: ${!optional[*]})" >&2
        exit 2
    fi
    read -ra extra <<<"${optional[$group]}"
    packages+=("${extra[@]}")
done

# The browser tests' driver comes from npm. A node from elsewhere (NodeSource)
# brings its own npm and conflicts with Debian's package.
web=
for group in "$@"; do [[ $group == web ]] && web=1; done
[[ -n $web ]] && ! command -v npm >/dev/null && packages+=(npm)

if ! command -v dpkg >/dev/null; then
    echo "setup: no dpkg here, so nothing was checked; the build expects: ${packages[*]}" >&2
    exit 0
fi

# A package removed but not purged still answers `dpkg -s`, so the status line decides.
installed() {
    local status
    status=$(dpkg -s "$1" 2>/dev/null) || return 1
    [[ $status == *$'\nStatus: install ok installed'* ]]
}

missing=()
for pkg in "${packages[@]}"; do
    installed "$pkg" || missing+=("$pkg")
done

# The web build fetches Bullet's sources with `apt-get source`, which needs
# deb-src lines for the suites the machine's deb lines name.
has_deb_src() {
    grep -rqsE '^(deb-src |Types:.*deb-src)' /etc/apt/sources.list /etc/apt/sources.list.d/
}
deb_src_file=/etc/apt/sources.list.d/throng-deb-src.sources
deb_src_missing=
[[ -n $web ]] && ! has_deb_src && deb_src_missing=1

((${#missing[@]} == 0)) && [[ -z $deb_src_missing ]] && exit 0

if [[ $(id -u) -ne 0 || -n ${THRONG_SETUP_FAKE_NONROOT:-} ]]; then
    echo "setup: missing Debian packages: ${missing[*]}. Install them with:" >&2
    if [[ -n $deb_src_missing ]]; then
        echo "setup: apt has no deb-src lines, which the web build needs for Bullet's sources. Add them with:" >&2
        echo "sudo sed 's/^Types: deb\$/Types: deb-src/' /etc/apt/sources.list.d/debian.sources | sudo tee $deb_src_file && sudo apt-get update"
    fi
    ((${#missing[@]} == 0)) || echo "sudo apt-get install -y --no-install-recommends ${missing[*]}"
    exit 1
fi

export DEBIAN_FRONTEND=noninteractive

# A fresh image has no package lists at all, and an old list may not know a package yet.
unknown_to_apt() {
    local pkg policy
    for pkg in "$@"; do
        policy=$(apt-cache policy "$pkg" 2>/dev/null)
        [[ $policy =~ Candidate:\ [^\(] ]] || return 0
    done
    return 1
}

updated=
if [[ -n $deb_src_missing ]]; then
    # The same archives as the deb lines, for sources.
    if [[ -f /etc/apt/sources.list.d/debian.sources ]]; then
        sed 's/^Types: deb$/Types: deb-src/' /etc/apt/sources.list.d/debian.sources >"$deb_src_file"
    else
        grep -hE '^deb ' /etc/apt/sources.list | sed 's/^deb /deb-src /' >"${deb_src_file%.sources}.list"
    fi
    echo "setup: added deb-src lines for Bullet's sources" >&2
    apt-get update
    updated=1
fi
((${#missing[@]} == 0)) && exit 0
if [[ -z $updated ]] && unknown_to_apt "${missing[@]}"; then
    apt-get update
    updated=1
fi

echo "setup: installing ${missing[*]}" >&2
if ! apt-get install -y --no-install-recommends "${missing[@]}"; then
    # Stale lists point at package versions the mirror no longer serves.
    [[ -z $updated ]] || exit 1
    apt-get update
    apt-get install -y --no-install-recommends "${missing[@]}"
fi
