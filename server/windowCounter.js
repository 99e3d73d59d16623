'use strict';
// Counts per key in fixed windows: a key's window starts with its first count. Whatever a key
// is made of, the store stays small and each call does a fixed amount of work:
//  - a key is kept as a digest of a fixed size, so a name of a kilobyte costs what one of a
//    letter does, and the number of entries bounds the bytes;
//  - entries stand in the order their windows started (a key whose window ends is put back at
//    the end), so the expired ones are always at the front and are swept from there;
//  - past maxEntries live entries the oldest one goes, so a flood of new keys can push out
//    counts but never grow the store.
// Only counting makes an entry: asking whether a key is full keeps nothing.

const crypto = require('crypto');
const { performance } = require('perf_hooks');

const MINUTE = 60 * 1000;
const MAX_ENTRIES = 20000;

// Windows are measured on the monotonic clock: a change of the wall clock neither ends nor
// stretches them, and keeps the store in the order its windows started.
const monotonicNow = () => performance.now();

const digest = key => crypto.createHash('sha256').update(key).digest('base64');

class WindowCounter {
  constructor(count, minutes, { maxEntries = MAX_ENTRIES, now = monotonicNow } = {}) {
    this.count = count;
    this.window = minutes * MINUTE;
    this.maxEntries = maxEntries;
    this.now = now;
    this.seen = new Map();
  }

  get size() {
    return this.seen.size;
  }

  sweep(now) {
    for (const [key, entry] of this.seen) {
      if (now - entry.since < this.window) {
        break;
      }
      this.seen.delete(key);
    }
  }

  live(hashed, now) {
    this.sweep(now);
    return this.seen.get(hashed);
  }

  full(key) {
    const entry = this.live(digest(key), this.now());
    return Boolean(entry) && entry.count >= this.count;
  }

  // Counts one; the returned function takes it back (within the same window only).
  add(key) {
    const now = this.now();
    const hashed = digest(key);
    let entry = this.live(hashed, now);
    if (!entry) {
      entry = { since: now, count: 0 };
      this.seen.set(hashed, entry);
      if (this.seen.size > this.maxEntries) {
        this.seen.delete(this.seen.keys().next().value);
      }
    }
    entry.count += 1;
    return () => {
      if (this.seen.get(hashed) === entry && entry.count > 0) {
        entry.count -= 1;
      }
    };
  }
}

module.exports = { WindowCounter, MAX_ENTRIES };
