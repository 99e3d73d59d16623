'use strict';
// Keeps the backend running: starts server/index.js and, when its process ends for any cause
// but a stop, starts it again within seconds on the same port. The new server writes why in
// its log. A server that never started (its settings, its database) is not tried again: the
// starter sees it end and reports it.
//
//   node server/supervise.js CONFIG.json
//
// SIGTERM or SIGINT stop the server and then this process. Writes RUN_DIR/supervisor.pid.
// What the servers write to their standard output and error (what they write before their log
// is open, and the runtime's own last words) is passed on to this process's standard output,
// RUN_DIR/server.out, up to MAX_OUTPUT bytes over all restarts: the rest is left out.

const fs = require('fs');
const path = require('path');
const { spawn } = require('child_process');

const config = process.argv[2];
const runDir = JSON.parse(fs.readFileSync(config, 'utf8')).runDir;
const portFile = path.join(runDir, 'server.port');
// Soon after its start a server that ends again is likely to end again: it is then given more
// time before the next try, so a fault at start cannot make a loop that fills the log.
const QUICK_RESTART_MS = 200;
const SLOW_RESTART_MS = 2000;
const SETTLED_MS = 10000;

const MAX_OUTPUT = 1024 * 1024;

let child = null;
let stopping = false;
let written = 0;

function passOn(chunk) {
  if (written >= MAX_OUTPUT) {
    return;
  }
  const room = MAX_OUTPUT - written;
  process.stdout.write(chunk.length > room ? chunk.subarray(0, room) : chunk);
  written += Math.min(chunk.length, room);
  if (written >= MAX_OUTPUT) {
    process.stdout.write('\n[server.out is full: what the server writes here is left out from now on]\n');
  }
}

function start(reason) {
  const env = Object.assign({}, process.env);
  if (reason) {
    env.KELVADOR_BACKEND_RESTARTED = reason;
  }
  const startedAt = Date.now();
  child = spawn(process.execPath, [path.join(__dirname, 'index.js'), config], { env, stdio: ['ignore', 'pipe', 'pipe'] });
  child.stdout.on('data', passOn);
  child.stderr.on('data', passOn);
  // Once its output is all passed on, so that a server that could not start leaves its reasons.
  child.on('close', (code, signal) => {
    child = null;
    if (stopping) {
      process.exit(0);
    }
    if (!fs.existsSync(portFile)) {
      process.exit(code || 1);
    }
    const why = signal ? `signal ${signal}` : `exit code ${code}`;
    const settled = Date.now() - startedAt > SETTLED_MS;
    setTimeout(() => start(why), settled ? QUICK_RESTART_MS : SLOW_RESTART_MS);
  });
}

function stop() {
  stopping = true;
  if (child) {
    child.kill('SIGTERM');
  } else {
    process.exit(0);
  }
}

process.on('SIGTERM', stop);
process.on('SIGINT', stop);
fs.writeFileSync(path.join(runDir, 'supervisor.pid'), `${process.pid}\n`);
start(null);
