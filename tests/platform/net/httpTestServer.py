#!/usr/bin/env python3
"""A small HTTP server for the HTTP tests, on 127.0.0.1 and a port the system picks.

It prints the port on its first line of output and serves until it is killed. Routes:
  /echo                  200; the body lists the method, the path, every header and the body
  /status/CODE           that status, with the body "error body CODE" (none for 204 and 304)
  /redirect/CODE?to=URL  that status with Location: URL (relative or absolute)
  /loop                  a 302 back to itself, for ever
  /silent                accepts the request and never answers
  /stall                 sends its head and 10 bytes of a longer body, then nothing
  /trickle               sends its head, then one byte of a long body every 0.2 s
  /big?bytes=N[&length=0]  N bytes, with a Content-Length unless length=0 (then chunked)
  /declared?length=N     a Content-Length of N and a short body, then the connection closes
  /headers               fields that test the head: repeated, folded, holding ": "
  /nolength              a body ended by closing the connection, with no length
  /modified              304 when the request has If-Modified-Since, else 200 with Last-Modified
"""
import http.server
import sys
import time
import urllib.parse


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, format, *args):
        pass

    def reply(self, code, body=b"", fields=()):
        self.send_response(code)
        for name, value in fields:
            self.send_header(name, value)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def echo(self):
        length = int(self.headers.get("Content-Length", "0"))
        body = self.rfile.read(length) if length else b""
        lines = ["method: " + self.command, "path: " + self.path]
        lines += ["header %s: %s" % (name, value) for name, value in self.headers.items()]
        self.reply(200, ("\n".join(lines) + "\nbody: ").encode() + body, [("Content-Type", "text/plain")])

    def route(self):
        url = urllib.parse.urlsplit(self.path)
        query = dict(urllib.parse.parse_qsl(url.query))
        parts = url.path.split("/")
        if url.path == "/echo":
            return self.echo()
        if len(parts) == 3 and parts[1] == "status":
            code = int(parts[2])
            # 204 and 304 answers end at their head: a body after one would stay on the kept-alive
            # connection and be read as the next request's answer.
            return self.reply(code, b"" if code in (204, 304) else ("error body %d" % code).encode())
        if len(parts) == 3 and parts[1] == "redirect":
            self.rfile.read(int(self.headers.get("Content-Length", "0")))
            return self.reply(int(parts[2]), b"moved", [("Location", query.get("to", "/echo"))])
        if url.path == "/loop":
            return self.reply(302, b"", [("Location", "/loop")])
        if url.path == "/silent":
            time.sleep(3600)
            return
        if url.path == "/stall":
            self.send_response(200)
            self.send_header("Content-Length", "100")
            self.end_headers()
            self.wfile.write(b"0123456789")
            self.wfile.flush()
            time.sleep(3600)
            return
        if url.path == "/trickle":
            self.send_response(200)
            self.send_header("Content-Length", "100000")
            self.end_headers()
            try:
                for _ in range(100000):
                    self.wfile.write(b"x")
                    self.wfile.flush()
                    time.sleep(0.2)
            except (BrokenPipeError, ConnectionResetError):
                pass
            return
        if url.path == "/big":
            size = int(query.get("bytes", "0"))
            self.send_response(200)
            chunked = query.get("length") == "0"
            if chunked:
                self.send_header("Transfer-Encoding", "chunked")
            else:
                self.send_header("Content-Length", str(size))
            self.end_headers()
            block = b"x" * 65536
            sent = 0
            try:
                while sent < size:
                    piece = block[: min(len(block), size - sent)]
                    if chunked:
                        self.wfile.write(b"%x\r\n" % len(piece) + piece + b"\r\n")
                    else:
                        self.wfile.write(piece)
                    sent += len(piece)
                if chunked:
                    self.wfile.write(b"0\r\n\r\n")
            except (BrokenPipeError, ConnectionResetError):
                pass
            return
        if url.path == "/declared":
            self.send_response(200)
            self.send_header("Content-Length", query.get("length", "0"))
            self.end_headers()
            self.wfile.write(b"short")
            self.close_connection = True
            return
        if url.path == "/headers":
            self.send_response(200)
            self.send_header("X-Twice", "first")
            self.send_header("X-Twice", "second")
            self.send_header("X-Colon", "a: b: c")
            self.send_header("X-Spaced", "   padded   ")
            self.send_header("Content-Length", "2")
            self.end_headers()
            self.wfile.write(b"ok")
            return
        if url.path == "/nolength":
            self.send_response(200)
            self.send_header("Connection", "close")
            self.end_headers()
            self.wfile.write(b"until the end")
            self.close_connection = True
            return
        if url.path == "/modified":
            if "If-Modified-Since" in self.headers:
                return self.reply(304)
            return self.reply(200, b"fresh", [("Last-Modified", "Wed, 01 Jan 2025 00:00:00 GMT")])
        return self.reply(404, b"no such route")

    def do_GET(self):
        self.route()

    def do_POST(self):
        self.route()


def main():
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    server.daemon_threads = True
    print(server.server_address[1], flush=True)
    server.serve_forever()


if __name__ == "__main__":
    sys.exit(main())
