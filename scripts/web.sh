#!/usr/bin/env bash
# The game in the browser.
#
#   scripts/web.sh build   build the site into build-web/site/ with emscripten
#   scripts/web.sh serve   build it, then serve it on http://127.0.0.1:8000/
#                          until interrupted
#   scripts/web.sh test    build it and run the web build's tests
#
# The site is a folder of static files: copy build-web/site/ to any folder
# of any static web host.  Needs emscripten, node and caddy (serve).
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
site="$root/build-web/site"
port=${KYMORA_WEB_PORT:-8000}
# emscripten's tools load acorn from Debian's node modules folder.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}

build() {
    (cd "$root" && cmake --preset web && cmake --build --preset web)
}

case "${1:-}" in
build)
    build
    echo "The site is in $site"
    ;;
serve)
    build
    echo "Serving the game on http://127.0.0.1:$port/ (Ctrl+C stops)"
    # Caddy, as a static host that sends a file's precompressed form (.br,
    # .gz) to a browser that asks for it; every file revalidated on each
    # use but the core, which is named by its content.
    exec caddy run --adapter caddyfile --config /dev/stdin <<EOF
{
	admin off
	auto_https off
}
http://127.0.0.1:$port {
	root * "$site"
	file_server {
		precompressed br gzip
	}
	@core path_regexp ^/kymora\.[0-9a-f]{16}\.wasm$
	header @core Cache-Control "public, max-age=31536000, immutable"
	@revalidated not path_regexp ^/kymora\.[0-9a-f]{16}\.wasm$
	header @revalidated Cache-Control no-cache
	@manifest path *.webmanifest
	header @manifest Content-Type application/manifest+json
}
EOF
    ;;
test)
    build
    # The engines' browser suites side by side (each engine one test at a
    # time, tests/web/CMakeLists.txt); KYMORA_WEB_TEST_JOBS sets how many
    # tests run at once.
    (cd "$root" && ctest --preset web -j "${KYMORA_WEB_TEST_JOBS:-3}")
    ;;
*)
    echo "usage: $0 build|serve|test" >&2
    exit 2
    ;;
esac
