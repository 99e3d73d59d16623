'use strict';
// A stream's output kept to a number of bytes over all that is written to it, however many
// writers it serves one after another (the server's processes across its restarts): past the
// bound one line says so, and the rest is left out.

const MAX_OUTPUT = 1024 * 1024;

function cappedOutput(stream, maxBytes) {
  let written = 0;
  return {
    write(chunk) {
      if (written >= maxBytes) {
        return;
      }
      const bytes = Buffer.isBuffer(chunk) ? chunk : Buffer.from(String(chunk));
      const room = maxBytes - written;
      stream.write(bytes.length > room ? bytes.subarray(0, room) : bytes);
      written += Math.min(bytes.length, room);
      if (written >= maxBytes) {
        stream.write('\n[server.out is full: what the server writes here is left out from now on]\n');
      }
    },
  };
}

module.exports = { cappedOutput, MAX_OUTPUT };
