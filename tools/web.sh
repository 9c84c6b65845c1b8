#!/usr/bin/env bash
# The web build (./throng web): Throng compiled to WebAssembly with Debian's
# Emscripten, offline. Everything it makes stays under build/:
#
#   build/web-deps/         Bullet's Debian sources, their emcc build and install,
#                           and include/, links to the header-only libraries
#   build/web-cmake/        the CMake build (cmake/Web.cmake)
#   build/web/              the page: index.html, throng.js... as served
#   build/web-cmake/throng-node.js  the `throng` command for Node
#
# Usage: tools/web.sh build | serve [PORT] [--host ADDRESS] | bench | build-for-tests
set -euo pipefail
cd "$(dirname "$(readlink -f "${BASH_SOURCE[0]}")")/.."
root=$PWD

# Emscripten's tools are node scripts that need Debian's node modules. Its
# system libraries (libc, libc++ with exceptions, GL, the HTML5 and sockets
# layers) come prebuilt in Debian's frozen cache, the package's default:
# building them into a cache of our own cost a fresh machine several CPU
# minutes, for libraries the package already ships, built by the same
# Emscripten from the same sources. Frozen, a library missing there fails
# the link by name rather than being built.
export NODE_PATH=/usr/share/nodejs
unset EM_CACHE EM_FROZEN_CACHE
jobs=${CMAKE_BUILD_PARALLEL_LEVEL:-3}

deps=$root/build/web-deps
bullet_version() { dpkg-query -W -f='${Version}' libbullet-dev 2>/dev/null || echo 3.24+dfsg-2; }

# Bullet from the source package of the version the desktop links, so both
# builds run the same physics code.
fetch_bullet() {
    local version src
    version=$(bullet_version)
    src=$deps/bullet-$version
    if [[ ! -f $src/CMakeLists.txt ]]; then
        mkdir -p "$deps/download"
        (cd "$deps/download" && apt-get source --download-only "bullet=$version" >&2)
        rm -rf "$src"
        # apt-get checked the files against the archive's signed index;
        # dpkg-source checks them against the .dsc again as it unpacks.
        dpkg-source -x "$deps/download/bullet_${version#*:}.dsc" "$src" >&2
    fi
    echo "$src"
}

build_bullet() {
    local src prefix=$deps/bullet
    [[ -f $prefix/lib/libBulletDynamics.a ]] && return 0
    src=$(fetch_bullet)
    # Only the libraries the game links, without their demos and extras;
    # single precision, as Debian builds it.
    emcmake cmake -S "$src" -B "$deps/bullet-build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG" -DCMAKE_INSTALL_PREFIX="$prefix" \
        -DBUILD_SHARED_LIBS=OFF -DUSE_DOUBLE_PRECISION=OFF -DBUILD_EXTRAS=OFF -DBUILD_BULLET2_DEMOS=OFF \
        -DBUILD_OPENGL3_DEMOS=OFF -DBUILD_CPU_DEMOS=OFF -DBUILD_UNIT_TESTS=OFF -DBUILD_PYBULLET=OFF \
        -DBUILD_BULLET3=OFF -DINSTALL_LIBS=ON -DBUILD_ENET=OFF -DBUILD_CLSOCKET=OFF >&2
    cmake --build "$deps/bullet-build" -j "$jobs" --target BulletDynamics BulletCollision LinearMath >&2
    mkdir -p "$prefix/lib" "$prefix/include/bullet"
    cp "$deps/bullet-build/src/BulletDynamics/libBulletDynamics.a" \
        "$deps/bullet-build/src/BulletCollision/libBulletCollision.a" \
        "$deps/bullet-build/src/LinearMath/libLinearMath.a" "$prefix/lib/"
    # The headers as installed: the tree under src/, headers only.
    (cd "$src/src" && find . -name '*.h' -exec cp --parents {} "$prefix/include/bullet/" \;)
}

# Links to just the header-only libraries' folders, never all of /usr/include.
stage_headers() {
    local inc=$deps/include dir
    mkdir -p "$inc"
    for dir in glm nlohmann CLI stb spdlog fmt; do
        [[ -d /usr/include/$dir ]] || {
            echo "web: /usr/include/$dir is missing (tools/setup.sh installs it)" >&2
            return 1
        }
        ln -sfn "/usr/include/$dir" "$inc/$dir"
    done
}

build() {
    bash tools/setup.sh web >&2
    build_bullet
    stage_headers
    if [[ ! -f build/web-cmake/build.ninja ]]; then
        emcmake cmake -S . -B build/web-cmake -G Ninja -DCMAKE_BUILD_TYPE=Release \
            -DTHRONG_WEB_INCLUDE="$deps/include" -DTHRONG_WEB_BULLET="$deps/bullet" \
            -DTHRONG_WEB_OUT="$root/build/web" >&2
    fi
    cmake --build build/web-cmake -j "$jobs" >&2
    echo "web: the page is in build/web ($(du -sh build/web | cut -f1)); ./throng web --serve serves it" >&2
}

# The browser tests' packages (puppeteer-core), as package-lock.json says.
test_packages() {
    local dir=tests/web
    if [[ ! -f $dir/node_modules/.package-lock.json || $dir/package-lock.json -nt $dir/node_modules/.package-lock.json ]]; then
        (cd "$dir" && npm ci --no-audit --no-fund >&2)
    fi
}

serve() {
    local port=8080 host=127.0.0.1
    while (($# > 0)); do
        case $1 in
            --host)
                host=$2
                shift 2
                ;;
            *)
                port=$1
                shift
                ;;
        esac
    done
    build
    exec node tests/web/serve.mjs build/web "$port" "$host"
}

case ${1:-build} in
    build) build ;;
    serve)
        shift
        serve "$@"
        ;;
    build-for-tests)
        build
        test_packages
        ;;
    # The download's size, then frames of level 1 in headless Chromium with
    # crowds of 100 and 1,000.
    bench)
        build
        test_packages
        exec node tests/web/bench.mjs
        ;;
    *)
        echo "usage: tools/web.sh build | serve [PORT] [--host ADDRESS] | bench | build-for-tests" >&2
        exit 2
        ;;
esac
