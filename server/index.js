'use strict';
// The Kelvador backend: parse-server on PostgreSQL with our cloud code and the status service,
// listening on the loopback interface only.
//
//   node server/index.js CONFIG.json
//
// CONFIG.json (written by scripts/backend, mode 0600) holds the keys, the database's socket
// folder and the run folder. The chosen port is written to RUN_DIR/server.port once the server
// answers requests, so a caller waits for that file rather than for a fixed delay; started
// again after its process ended (supervise.js), it takes the same port again. The server
// logs to RUN_DIR/server.log; what it writes before its log is open, and what the runtime
// itself writes, goes to standard output.

const fs = require('fs');
const path = require('path');
const http = require('http');
const util = require('util');
const express = require('express');
const { ParseServer } = require('parse-server');
const { schemaDefinitions } = require('./schema');
const { statusRouter } = require('./status');
const { accountRouter } = require('./accountPage');
const { requestGuard, MAX_BODY } = require('./requestGuard');
const { identities } = require('./identities');
const { ServerLog } = require('./serverLog');
const { rateLimits } = require('./rateLimits');
const { MIN_PASSWORD, MAX_PASSWORD, PASSWORD_TEXT } = require('./cloud/checks');
const serviceStatus = require('./serviceStatus');
const { FileMailAdapter } = require('./FileMailAdapter');
const { NoFilesAdapter } = require('./NoFilesAdapter');
const { databaseAnswers } = require('./health');

const KEY_PATTERN = /^[A-Za-z0-9]{40}$/;

function readConfig(file) {
  const config = JSON.parse(fs.readFileSync(file, 'utf8'));
  for (const key of ['appId', 'restKey', 'masterKey']) {
    if (!KEY_PATTERN.test(config[key] || '')) {
      throw new Error(`${key} must be 40 letters and digits`);
    }
  }
  for (const key of ['runDir', 'dbSocketDir', 'dbName', 'dbUser']) {
    if (typeof config[key] !== 'string' || config[key] === '') {
      throw new Error(`${key} is missing`);
    }
  }
  return config;
}

function previousPort(portFile) {
  try {
    return Number(fs.readFileSync(portFile, 'utf8')) || 0;
  } catch {
    return 0;
  }
}

function listen(app, port) {
  return new Promise((resolve, reject) => {
    const server = http.createServer(app);
    server.once('error', reject);
    server.listen(port, '127.0.0.1', () => resolve(server));
  });
}

// Our own code and parse-server's write through the console too: the same log takes it.
function logConsole(log) {
  const levels = { log: 'info', info: 'info', warn: 'warn', error: 'error' };
  for (const [name, level] of Object.entries(levels)) {
    console[name] = (...args) => log.log(level, util.format(...args));
  }
}

async function main() {
  const config = readConfig(process.argv[2]);
  const log = new ServerLog({
    secrets: [config.appId, config.restKey, config.masterKey],
    file: path.join(config.runDir, 'server.log'),
  });
  logConsole(log);
  if (process.env.KELVADOR_BACKEND_RESTARTED) {
    console.warn(`The backend starts again: its last process ended (${process.env.KELVADOR_BACKEND_RESTARTED}).`);
  }
  // The starter and the operator find it by this file.
  fs.writeFileSync(path.join(config.runDir, 'server.pid'), `${process.pid}\n`);
  const app = express();
  app.disable('x-powered-by');
  // The port is known only once we listen, and parse-server needs its own address up front.
  // A server started again after its process ended answers where the players found it.
  const portFile = path.join(config.runDir, 'server.port');
  const httpServer = await listen(app, config.port || previousPort(portFile));
  const port = httpServer.address().port;
  const serverURL = `http://127.0.0.1:${port}/parse`;

  serviceStatus.configure(path.join(config.runDir, 'status.json'));
  const parse = new ParseServer({
    appId: config.appId,
    restAPIKey: config.restKey,
    masterKey: config.masterKey,
    masterKeyIps: ['127.0.0.1', '::1'],
    serverURL,
    publicServerURL: serverURL,
    appName: 'Kelvador',
    // A socket folder instead of a TCP port: nothing to collide with when several runs share
    // the machine, and nothing reachable from outside. The driver's keys (host, port) travel
    // with parse-server's own database options; it names them once at start as keys it does not
    // know, and passes them on.
    databaseURI: `postgres://${encodeURIComponent(config.dbUser)}@localhost/${encodeURIComponent(config.dbName)}`,
    databaseOptions: { host: config.dbSocketDir, port: 5432, allowPublicExplain: false },
    filesAdapter: new NoFilesAdapter(),
    fileUpload: { enableForPublic: false, enableForAnonymousUser: false, enableForAuthenticatedUser: false },
    cloud: path.join(__dirname, 'cloud', 'main.js'),
    schema: { definitions: schemaDefinitions, lockSchemas: true, strict: true },
    allowClientClassCreation: false,
    maxUploadSize: MAX_BODY,
    enableAnonymousUsers: false,
    enforcePrivateUsers: true,
    // Password changes revoke sessions in our own trigger, which keeps the session that made
    // the change (see cloud/accounts.js).
    revokeSessionOnPasswordReset: false,
    emailAdapter: new FileMailAdapter(path.join(config.runDir, 'mail')),
    loggerAdapter: log,
    logLevel: process.env.KELVADOR_BACKEND_LOG_LEVEL || 'warn',
    // The cloud functions' own rule, held on sign-up, a user's own record and the reset page.
    passwordPolicy: {
      validatorCallback: password => password.length >= MIN_PASSWORD && password.length <= MAX_PASSWORD,
      validationError: PASSWORD_TEXT,
    },
    // The gate counts the limits itself (rateLimits.js).
    rateLimit: [],
    verifyServerUrl: false,
    encodeParseObjectInCloudFunction: true,
    enableInsecureAuthAdapters: false,
  });
  await parse.start();
  app.use('/status', statusRouter());
  const known = identities(config.appId);
  app.use('/account', accountRouter({ limited: config.rateLimits !== false, known }));
  app.use('/parse', requestGuard({
    masterKey: config.masterKey,
    limits: config.rateLimits === false ? null : rateLimits,
    known,
    readQueryText: parse.app.get('query parser fn'),
    databaseAnswers: databaseAnswers(config.appId),
  }), parse.app);
  await checkSchema(config.appId);

  fs.writeFileSync(portFile + '.tmp', `${port}\n`);
  fs.renameSync(portFile + '.tmp', portFile);
  console.log(`Kelvador backend listening on ${serverURL}`);

  const stop = () => httpServer.close(() => process.exit(0));
  process.on('SIGTERM', stop);
  process.on('SIGINT', stop);
}

// parse-server logs a failed migration and carries on; a server without its classes would
// answer every game request with an error, so it must not start.
async function checkSchema(appId) {
  const Config = require('parse-server/lib/Config');
  const schema = await Config.get(appId).database.loadSchema({ clearCache: true });
  const names = new Set((await schema.getAllClasses()).map(c => c.className));
  const missing = schemaDefinitions.map(d => d.className).filter(n => !names.has(n));
  if (missing.length) {
    throw new Error(`classes missing after start: ${missing.join(', ')}`);
  }
}

main().catch(error => {
  console.error(`Kelvador backend failed to start: ${error && error.stack ? error.stack : error}`);
  process.exit(1);
});
