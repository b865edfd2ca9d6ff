#!/usr/bin/env python3
"""Serves the assembled page on this machine alone.

    serve.py DIR [--port N]

Binds 127.0.0.1 (port 8080 unless told; 0 picks a free one), prints
"serving DIR at http://127.0.0.1:PORT/" once it listens, and serves until
interrupted. Modules and WebAssembly get their proper types whatever the
machine's MIME table says, and nothing is cached, so a rebuilt page is seen
on the next load.
"""

import argparse
import functools
import http.server
import os
import sys


class PageHandler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {
        **http.server.SimpleHTTPRequestHandler.extensions_map,
        ".js": "text/javascript",
        ".wasm": "application/wasm",
        ".css": "text/css",
        ".html": "text/html; charset=utf-8",
        ".COM": "application/octet-stream",
        "": "text/plain; charset=utf-8",
    }

    def end_headers(self):
        self.send_header("Cache-Control", "no-store")
        super().end_headers()

    def log_message(self, format, *args):
        if os.environ.get("STARS_SERVE_LOG"):
            super().log_message(format, *args)


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("dir")
    parser.add_argument("--port", type=int, default=8080)
    args = parser.parse_args(argv)
    if not os.path.isfile(os.path.join(args.dir, "index.html")):
        print("serve: no index.html in %s (build the page first)" % args.dir, file=sys.stderr)
        return 1
    handler = functools.partial(PageHandler, directory=args.dir)
    try:
        server = http.server.ThreadingHTTPServer(("127.0.0.1", args.port), handler)
    except OSError as e:
        print("serve: cannot listen on 127.0.0.1:%d: %s" % (args.port, e.strerror), file=sys.stderr)
        return 1
    print("serving %s at http://127.0.0.1:%d/" % (args.dir, server.server_address[1]), flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass
    server.server_close()
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
