#!/usr/bin/env python3
"""The download server of the content download tests, on 127.0.0.1 and a port the system picks.

It prints the port on its first line of output and serves until it is killed. Every path is
/SCENARIO/NAME.tar.gz, and the scenario decides the answer:
  good      a catalogue, a picture in a folder; Last-Modified, and 304 to a matching If-Modified-Since
  newer     another archive: a changed catalogue and a new file
  damaged   a gzip stream whose tar header has a wrong checksum
  truncated the good archive cut in half, sent whole as far as HTTP goes
  traversal a good file and one named ../escaped.txt
  absolute  a good file and one named with an absolute path
  link      a good file, a symbolic link out of the folder and a file written through it
  huge      a good file and a header that declares nearly 8 GiB
  bomb      one file of 80 MiB of zeros (a small download)
  xmlbomb   a bulletin of 16 MiB of unknown elements (a download of 33 kB)
  notgzip   plain text
  cutoff    a Content-Length for the whole archive, half of it, then the connection closes
  stall     the head and a few bytes, then nothing for a minute
  missing   404
  news      a bulletin: a badge (id 5, "FRESH") and content with links, one above the other, to
            file:, javascript:, an https address holding a quote, one holding a space, and one
            flagged in lower case (no link)
  catalog   a catalogue of five games, the third hidden
"""
import gzip
import http.server
import io
import sys
import tarfile
import time

DATE = "Wed, 01 Jul 2026 10:00:00 GMT"
CATALOG = b'<CATALOG><GAME id="ONE" name="Downloaded"><OS type="(default)" name="Phones" badge="b.svg" url="https://example.org/one"/></GAME></CATALOG>'
NEWER = b'<CATALOG><GAME id="ONE" name="Newer"/><GAME id="TWO" name="Second"/></CATALOG>'


def archive(entries, compress=True):
    raw = io.BytesIO()
    with tarfile.open(fileobj=raw, mode="w", format=tarfile.USTAR_FORMAT) as tar:
        for entry in entries:
            name, data = entry[0], entry[1]
            info = tarfile.TarInfo(name)
            if len(entry) > 2 and entry[2] == "link":
                info.type = tarfile.SYMTYPE
                info.linkname = data.decode()
                tar.addfile(info)
            elif len(entry) > 2 and entry[2] == "dir":
                info.type = tarfile.DIRTYPE
                tar.addfile(info)
            else:
                info.size = len(data)
                tar.addfile(info, io.BytesIO(data))
    data = raw.getvalue()
    return gzip.compress(data) if compress else data


def huge():
    catalog = tarfile.TarInfo("catalog.xml")
    catalog.size = len(CATALOG)
    data = catalog.tobuf(format=tarfile.USTAR_FORMAT) + CATALOG + b"\0" * (512 - len(CATALOG) % 512)
    info = tarfile.TarInfo("huge.bin")
    info.size = (8 << 30) - 1  # the largest size of the field
    data += info.tobuf(format=tarfile.USTAR_FORMAT) + b"\0" * 1024
    return gzip.compress(data)


def bomb():
    raw = io.BytesIO()
    with tarfile.open(fileobj=raw, mode="w", format=tarfile.USTAR_FORMAT) as tar:
        info = tarfile.TarInfo("zeros.bin")
        info.size = 80 << 20
        tar.addfile(info, io.BytesIO(b"\0" * info.size))
    return gzip.compress(raw.getvalue(), 9)


def xml_bomb():
    body = b'<ZOOM version="1">' + b"<UNKNOWN/>" * ((16 << 20) // 10) + b"</ZOOM>"
    return archive([("content.xml", body)])


def link(y, url, label):
    return ('<OBJECT x="20" y="%d" width="300" height="40" colliderType="object" urlFlag="TRUE" url="%s">'
            '<RECTANGLE width="300" height="40" color="#3FBF6FFF"/><TEXT width="300" height="40" pointSize="12" '
            'text="%s"/></OBJECT>' % (y, url, label))


NEWS_CONTENT = ('<ZOOM version="1"><OBJECT id="bulletin_import" width="700" height="372">'
                '<TEXT x="20" y="10" width="600" height="30" pointSize="16" text="Fresh news from the server"/>'
                + link(60, "file:///etc/passwd", "a file")
                + link(120, "javascript:alert(1)", "a script")
                + link(180, "https://example.org/it&apos;s?a=1", "the web")
                + link(240, "https://example.org/two words", "a space")
                + link(300, "https://example.org/lower", "lower case").replace('urlFlag="TRUE"', 'urlFlag="true"')
                + '</OBJECT></ZOOM>').encode()
NEWS_BADGE = b'<BADGE id="5" text="FRESH" color="#3FBF6FFF"/>'
FIVE = ("<CATALOG>" + "".join('<GAME id="G%d" hidden="%s" name="Server game %d" description="From the test server.">'
                              '<OS type="(default)" name="Phones" badge="b.svg" url="https://example.org/game%d"/></GAME>'
                              % (i, "true" if i == 3 else "false", i, i) for i in range(1, 6)) + "</CATALOG>").encode()

GOOD = archive([("pictures", b"", "dir"), ("catalog.xml", CATALOG), ("pictures/b.svg", b"<svg/>")])
BODIES = {
    "good": GOOD,
    "newer": archive([("catalog.xml", NEWER), ("new.txt", b"new")]),
    "damaged": gzip.compress(bytearray(archive([("catalog.xml", CATALOG)], False)[:148]) + b"9999999\0" + archive([("catalog.xml", CATALOG)], False)[156:]),
    "truncated": GOOD[: len(GOOD) // 2],
    "traversal": archive([("catalog.xml", CATALOG), ("../escaped.txt", b"evil")]),
    "absolute": archive([("catalog.xml", CATALOG), ("/tmp/kelvador-absolute-escape.txt", b"evil")]),
    "link": archive([("catalog.xml", CATALOG), ("out", b"..", "link"), ("out/escaped.txt", b"evil")]),
    "huge": huge(),
    "notgzip": b"this is no archive at all\n" * 20,
    "news": archive([("content.xml", NEWS_CONTENT), ("badge.xml", NEWS_BADGE)]),
    "catalog": archive([("catalog.xml", FIVE), ("b.svg", b'<svg xmlns="http://www.w3.org/2000/svg" width="120" height="38"><rect width="120" height="38" fill="#3fbf6f"/></svg>')]),
}


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, format, *args):
        pass

    def do_GET(self):
        parts = self.path.split("/")
        scenario = parts[1] if len(parts) > 2 else ""
        if scenario == "missing" or not self.path.endswith(".tar.gz"):
            self.send_response(404)
            self.send_header("Content-Length", "0")
            self.end_headers()
            return
        if scenario == "good" and self.headers.get("If-Modified-Since") == DATE:
            self.send_response(304)
            self.send_header("Content-Length", "0")
            self.end_headers()
            return
        if scenario in ("cutoff", "stall"):
            self.send_response(200)
            self.send_header("Content-Length", str(len(GOOD)))
            self.send_header("Last-Modified", DATE)
            self.end_headers()
            self.wfile.write(GOOD[: len(GOOD) // 2] if scenario == "cutoff" else GOOD[:10])
            self.wfile.flush()
            if scenario == "stall":
                time.sleep(60)
            self.close_connection = True
            return
        body = bomb() if scenario == "bomb" else xml_bomb() if scenario == "xmlbomb" else BODIES.get(scenario, GOOD)
        self.send_response(200)
        self.send_header("Content-Type", "application/gzip")
        self.send_header("Content-Length", str(len(body)))
        self.send_header("Last-Modified", DATE)
        self.end_headers()
        self.wfile.write(body)


server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
server.daemon_threads = True
print(server.server_address[1], flush=True)
server.serve_forever()
