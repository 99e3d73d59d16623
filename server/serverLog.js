'use strict';
// The server's log: one line per event on standard output (the starter sends it to
// RUN_DIR/server.log). Whatever a request carried is hostile and may be huge, and the server
// logs requests whole at its verbose level: every text is cut short, and no key or session
// token reaches the log at any level.

const MAX_TEXT = 160;
const MAX_LINE = 2000;
const REDACTED = '[redacted]';
// Members whose values are credentials wherever they appear (headers, bodies, answers).
const SECRET_MEMBER = /session-?token|master-?key|rest-?api-?key|javascript-?key|client-?key|application-?id|^_?app(lication)?id$|password|authorization|^x-parse-/i;
// Session tokens as the server makes them, wherever they stand in a text.
const SESSION_TOKEN = /\br:[0-9a-f]{16,}\b/gi;

class ServerLog {
  // secrets: the texts that must never be written (the keys the server was started with).
  constructor({ secrets = [], write = line => process.stdout.write(line) } = {}) {
    this.secrets = secrets.filter(s => typeof s === 'string' && s.length >= 8);
    this.write = write;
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
    const line = this.cut(`${new Date().toISOString()} ${level}: ${text}`, MAX_LINE);
    this.write(`${line.replace(/[\r\n]+/g, ' ')}\n`);
  }

  // The log is a file for the operator; the server's log-query endpoint finds nothing here.
  query(options, callback = () => {}) {
    callback([]);
    return Promise.resolve([]);
  }
}

module.exports = { ServerLog };
