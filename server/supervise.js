'use strict';
// Keeps the backend running: its PostgreSQL and server/index.js. Each is started again within
// seconds when its process ends for any cause but a stop, the database on the same folder and
// the server on the same port; the new server writes why in its log, and this process says
// why either started again. The server starts once the database first takes connections; a
// database or a server that never got that far is not tried again: this process ends, and the
// starter sees it end and reports it. One that ends soon after each start is given more time
// before the next try, up to a minute, so that a fault at start cannot make a loop that fills
// the logs.
//
//   node server/supervise.js CONFIG.json
//
// CONFIG.json's "database" names the PostgreSQL to run: its programs' folder (bin), its data
// folder (data, whose postgresql.conf holds its settings), its log (log) and, when this runs as
// root, the user and group to run it as (user, group), with that user's groups only. Its log is
// kept to DATABASE_LOG_BYTES, the file before it kept as LOG.1.
//
// SIGTERM or SIGINT stop the server, then the database, then this process. Writes
// RUN_DIR/supervisor.pid. What the servers write to their standard output and error (what they
// write before their log is open, and the runtime's own last words) and this process's own
// lines go to its standard output, RUN_DIR/server.out, up to MAX_OUTPUT bytes over all restarts
// (cappedOutput.js).

const fs = require('fs');
const path = require('path');
const { spawn } = require('child_process');
const { RotatingFile } = require('./rotatingFile');
const { cappedOutput, MAX_OUTPUT } = require('./cappedOutput');

const config = process.argv[2];
const settings = JSON.parse(fs.readFileSync(config, 'utf8'));
const runDir = settings.runDir;
const database = settings.database;
const portFile = path.join(runDir, 'server.port');
const QUICK_RESTART_MS = 200;
const SLOW_RESTART_MS = 2000;
const LONGEST_RESTART_MS = 60000;
const SETTLED_MS = 10000;
// How often a starting database is asked whether it takes connections.
const READY_POLL_MS = 100;
const DATABASE_LOG_BYTES = 1024 * 1024;

const output = cappedOutput(process.stdout, MAX_OUTPUT);
const say = text => output.write(`${new Date().toISOString()} supervisor: ${text}\n`);
const databaseLog = new RotatingFile(database.log, { maxBytes: DATABASE_LOG_BYTES, keep: 1 });

let stopping = false;

// One program kept running: start(reason) makes its process, which reports ready() once it
// serves (the server at once, the database once it takes connections).
class Kept {
  constructor(name, start) {
    this.name = name;
    this.start = start;
    this.child = null;
    this.wasReady = false;
    this.delay = SLOW_RESTART_MS;
    this.onReady = () => {};
  }

  run(reason) {
    const startedAt = Date.now();
    this.child = this.start(reason, () => {
      if (!this.wasReady) {
        this.wasReady = true;
        this.onReady();
      }
    });
    this.child.on('close', (code, signal) => {
      this.child = null;
      const why = signal ? `signal ${signal}` : `exit code ${code}`;
      if (stopping) {
        stopNext();
        return;
      }
      if (!this.wasReady) {
        say(`the ${this.name} did not start (${why})`);
        stopAll(code || 1);
        return;
      }
      const settled = Date.now() - startedAt > SETTLED_MS;
      const wait = settled ? QUICK_RESTART_MS : this.delay;
      this.delay = settled ? SLOW_RESTART_MS : Math.min(2 * this.delay, LONGEST_RESTART_MS);
      say(`the ${this.name}'s process ended (${why}); it starts again in ${wait} ms`);
      setTimeout(() => !stopping && this.run(why), wait);
    });
  }
}

// The database takes connections once its lock file, written by this very process, says so.
function databaseReady(pid) {
  try {
    const lines = fs.readFileSync(path.join(database.data, 'postmaster.pid'), 'utf8').split('\n');
    return Number(lines[0]) === pid && lines[7] !== undefined && lines[7].trim() === 'ready';
  } catch {
    return false;
  }
}

const kept = {
  database: new Kept('database', (reason, ready) => {
    const postgres = [path.join(database.bin, 'postgres'), '-D', database.data];
    // setpriv runs it in its own place, so the process kept is the database's.
    const command = database.user
      ? ['setpriv', `--reuid=${database.user}`, `--regid=${database.group}`, '--init-groups', ...postgres]
      : postgres;
    const child = spawn(command[0], command.slice(1), {
      cwd: path.dirname(database.data),
      env: { PATH: process.env.PATH || '/usr/bin:/bin', LANG: 'C' },
      stdio: ['ignore', 'pipe', 'pipe'],
    });
    child.stdout.on('data', chunk => databaseLog.write(chunk));
    child.stderr.on('data', chunk => databaseLog.write(chunk));
    const poll = setInterval(() => {
      if (databaseReady(child.pid)) {
        clearInterval(poll);
        ready();
      }
    }, READY_POLL_MS);
    child.on('close', () => clearInterval(poll));
    return child;
  }),
  server: new Kept('server', (reason, ready) => {
    const env = Object.assign({}, process.env);
    if (reason) {
      env.KELVADOR_BACKEND_RESTARTED = reason;
    }
    const child = spawn(process.execPath, [path.join(__dirname, 'index.js'), config], { env, stdio: ['ignore', 'pipe', 'pipe'] });
    child.stdout.on('data', chunk => output.write(chunk));
    child.stderr.on('data', chunk => output.write(chunk));
    // Once its output is all passed on, so that a server that could not start leaves its
    // reasons; it served once it wrote its port.
    child.on('close', () => {
      if (fs.existsSync(portFile)) {
        ready();
      }
    });
    return child;
  }),
};

// Stops the server first (it would log the database's absence), then the database.
let exitCode = 0;
function stopNext() {
  const next = [kept.server, kept.database].find(one => one.child);
  if (!next) {
    process.exit(exitCode);
  }
  // SIGINT is the database's fast shutdown: it ends its sessions rather than waiting for them.
  next.child.kill(next === kept.database ? 'SIGINT' : 'SIGTERM');
}

function stopAll(code = 0) {
  if (!stopping) {
    stopping = true;
    exitCode = code;
    stopNext();
  }
}

process.on('SIGTERM', () => stopAll());
process.on('SIGINT', () => stopAll());
fs.writeFileSync(path.join(runDir, 'supervisor.pid'), `${process.pid}\n`);
kept.database.onReady = () => kept.server.run(null);
kept.database.run(null);
