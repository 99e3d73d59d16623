'use strict';
// A file written line by line that never grows past a size: a line that would take it past
// maxBytes goes to a fresh file, the full one becoming NAME.1 (NAME.1 becomes NAME.2, and so
// on), and of those only the newest `keep` are kept. On disk: at most (keep + 1) files of
// maxBytes and a line.

const fs = require('fs');

function sizeOf(file) {
  try {
    return fs.statSync(file).size;
  } catch (error) {
    if (error.code === 'ENOENT') {
      return 0;
    }
    throw error;
  }
}

class RotatingFile {
  constructor(file, { maxBytes, keep }) {
    this.file = file;
    this.maxBytes = maxBytes;
    this.keep = keep;
    this.size = sizeOf(file);
  }

  write(text) {
    const bytes = Buffer.byteLength(text);
    if (this.size > 0 && this.size + bytes > this.maxBytes) {
      this.rotate();
    }
    fs.appendFileSync(this.file, text, { mode: 0o600 });
    this.size += bytes;
  }

  rotate() {
    if (this.keep === 0) {
      fs.rmSync(this.file, { force: true });
    }
    for (let i = this.keep; i >= 1; i--) {
      const from = i === 1 ? this.file : `${this.file}.${i - 1}`;
      if (fs.existsSync(from)) {
        fs.renameSync(from, `${this.file}.${i}`);
      }
    }
    this.size = 0;
  }
}

module.exports = { RotatingFile };
