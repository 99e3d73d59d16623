'use strict';
// The server's log: one line per event, in RUN_DIR/server.log. Whatever a request carried is
// hostile and may be huge, and the server logs requests whole at its verbose level: every
// text is cut short, and no key or session token reaches the log at any level. A stranger's
// requests must not fill the disk either: the file is begun afresh past a size, keeping a few
// earlier ones (rotatingFile.js), and only so many lines a minute are written, of one kind
// (their level and first words) and in all; the rest are counted, and the counts are written
// a minute after the first line left out.

const { RotatingFile } = require('./rotatingFile');
const { WindowCounter } = require('./windowCounter');
const { MAX_LOG_BYTES, OLD_LOGS, LINES_PER_KIND, LINES_PER_MINUTE } = require('./storeBounds');

const MAX_TEXT = 160;
const MAX_LINE = 2000;
const REDACTED = '[redacted]';
// Members whose values are credentials wherever they appear (headers, bodies, answers).
const SECRET_MEMBER = /session-?token|master-?key|rest-?api-?key|javascript-?key|client-?key|application-?id|^_?app(lication)?id$|password|authorization|^x-parse-/i;
// Session tokens as the server makes them, wherever they stand in a text.
const SESSION_TOKEN = /\br:[0-9a-f]{16,}\b/gi;
const KIND_WORDS = 5;
// Kinds whose left-out lines are counted one by one; the others are counted together.
const MAX_COUNTED_KINDS = 100;
const MINUTE = 60 * 1000;

const kindOf = (level, text) => `${level}: ${text.split(' ').slice(0, KIND_WORDS).join(' ')}`;

class ServerLog {
  // secrets: the texts that must never be written (the keys the server was started with);
  // file: where to write (standard output without it); the others are for tests.
  constructor({ secrets = [], file, maxBytes = MAX_LOG_BYTES, keep = OLD_LOGS, perKind = LINES_PER_KIND,
    perMinute = LINES_PER_MINUTE, now, write } = {}) {
    this.secrets = secrets.filter(s => typeof s === 'string' && s.length >= 8);
    if (write) {
      this.write = write;
    } else if (file) {
      const out = new RotatingFile(file, { maxBytes, keep });
      this.write = line => out.write(line);
    } else {
      this.write = line => process.stdout.write(line);
    }
    const clock = now ? { now } : {};
    this.perKind = new WindowCounter(perKind, 1, clock);
    this.all = new WindowCounter(perMinute, 1, clock);
    this.leftOut = new Map();
    this.otherLeftOut = 0;
    this.timer = null;
  }

  // A disk that refuses a line costs the line, never the request that logged it.
  put(line) {
    try {
      this.write(`${line.replace(/[\r\n]+/g, ' ')}\n`);
    } catch {
      // nowhere left to say so
    }
  }

  leaveOut(kind) {
    if (this.leftOut.has(kind) || this.leftOut.size < MAX_COUNTED_KINDS) {
      this.leftOut.set(kind, (this.leftOut.get(kind) || 0) + 1);
    } else {
      this.otherLeftOut += 1;
    }
    if (!this.timer) {
      this.timer = setInterval(() => this.reportLeftOut(), MINUTE);
      this.timer.unref();
    }
  }

  // Writes what was left out since the last report, a line a kind.
  reportLeftOut() {
    const time = new Date().toISOString();
    for (const [kind, count] of this.leftOut) {
      this.put(this.cut(`${time} ${kind}... (${count} more lines like this were left out)`, MAX_LINE));
    }
    if (this.otherLeftOut) {
      this.put(`${time} warn: ${this.otherLeftOut} more lines of other kinds were left out`);
    }
    this.leftOut.clear();
    this.otherLeftOut = 0;
    clearInterval(this.timer);
    this.timer = null;
  }

  // Secrets go before anything is cut: half a key is still a key.
  cut(text, max) {
    let out = text.replace(SESSION_TOKEN, `r:${REDACTED}`);
    for (const secret of this.secrets) {
      out = out.split(secret).join(REDACTED);
    }
    return out.length <= max ? out : `${out.slice(0, max)}... (${out.length} characters)`;
  }

  // A copy of a metadata value with credentials blanked and texts cut short, built without
  // recursion (the value may nest as deeply as a request could).
  tidy(value) {
    const root = { value };
    const copy = {};
    const stack = [[root, copy, 0]];
    while (stack.length) {
      const [from, to, depth] = stack.pop();
      for (const [key, member] of Object.entries(from)) {
        if (SECRET_MEMBER.test(key)) {
          to[key] = REDACTED;
        } else if (typeof member === 'string') {
          to[key] = this.cut(member, MAX_TEXT);
        } else if (member instanceof Error) {
          to[key] = this.cut(String(member.message), MAX_TEXT);
        } else if (member !== null && typeof member === 'object') {
          if (depth >= 6) {
            to[key] = '...';
          } else {
            to[key] = Array.isArray(member) ? [] : {};
            stack.push([member, to[key], depth + 1]);
          }
        } else {
          to[key] = member;
        }
      }
    }
    return copy.value;
  }

  log(level, message, ...meta) {
    let text = typeof message === 'string' ? message : JSON.stringify(this.tidy(message));
    // A message may quote a request's input whole: each line of it is cut on its own.
    text = text.split('\n').map(line => this.cut(line.trim(), MAX_TEXT * 3)).filter(Boolean).join(' | ');
    const extra = meta.filter(m => m !== undefined && !(typeof m === 'object' && m !== null &&
      Object.keys(m).length === 0));
    if (extra.length) {
      text += ` ${JSON.stringify(this.tidy(extra.length === 1 ? extra[0] : extra))}`;
    }
    const kind = kindOf(level, text);
    if (this.perKind.full(kind) || this.all.full('')) {
      this.leaveOut(kind);
      return;
    }
    this.perKind.add(kind);
    this.all.add('');
    this.put(this.cut(`${new Date().toISOString()} ${level}: ${text}`, MAX_LINE));
  }

  // The log is a file for the operator; the server's log-query endpoint finds nothing here.
  query(options, callback = () => {}) {
    callback([]);
    return Promise.resolve([]);
  }
}

module.exports = { ServerLog };
