'use strict';
// The gate in front of the REST interface. Every request from a player passes here before the
// server proper sees it:
//  - its query string is read once, with the server's own reader, and the server's routes take
//    that very reading, so what is checked here is what the server acts on. A query that reader
//    reads otherwise than as plain named texts (requestQuery.js), and a body and a query that
//    name the same member, are refused;
//  - a body is a JSON object of at most MAX_BODY bytes (the largest the game sends is one
//    turn's state);
//  - no text anywhere holds a NUL character, which PostgreSQL cannot store or compare, and no
//    JSON nests deeper than MAX_DEPTH, since the server's own decoders recurse once per level;
//  - while the service is closed only log-out passes (the status service lives elsewhere);
//  - a player's request carries values of the forms its route takes (requestShapes.js): no
//    value the server would fail to decode, no query the database would refuse;
//  - a request reaches only the routes the game itself uses, so the server's own classes and
//    endpoints (sessions, installations, roles, batches, schemas, pushes...) stay out of a
//    player's reach whatever their permissions allow, and signs in no other way than the game
//    does. Only the operator's requests, from this machine and with the right master key, reach
//    the rest; any other request that shows a master key (a header, a body's key, a basic
//    authorisation, a maintenance key) is refused whatever its route;
//  - the limits on log-ins, sign-ups, reset mails, invitations and address probes are counted
//    (rateLimits.js);
//  - a session is never upgraded: this server gives out revocable sessions only, so a token to
//    upgrade is one it never gave, and the server's own upgrade would only add sessions;
//  - the health check answers whether the server can serve a request (health.js), where the
//    server's own answers "ok" once it has started, whatever its database does.

const crypto = require('crypto');
const express = require('express');
const { isClosed, closedText } = require('./serviceStatus');
const { rateLimiter, routedPath } = require('./rateLimits');
const { requestShapeProblem } = require('./requestShapes');
const { badInstallationId } = require('./installationId');
const { readQuery, namedInBoth } = require('./requestQuery');
const { healthRoute } = require('./health');

const MAX_BODY = '256kb';
const MAX_DEPTH = 32;

const ID = '[A-Za-z0-9]{1,32}';
const OPEN_ROUTES = [
  ['POST', '/users'],
  ['GET', '/users/me'],
  ['PUT', `/users/${ID}`],
  ['POST', '/login'],
  ['POST', '/logout'],
  ['POST', '/requestPasswordReset'],
  ['POST', '/upgradeToRevocableSession'],
  ['POST', '/functions/[A-Za-z]{1,64}'],
  ['GET', '/classes/Match/?'],
  ['GET', `/classes/Match/${ID}`],
  ['POST', '/classes/MatchState'],
  ['GET', `/classes/MatchState/${ID}`],
  ['POST', '/classes/Friends'],
  ['POST', '/classes/Ignore'],
  ['GET', '/health'],
].map(([method, path]) => ({ method, pattern: new RegExp(`^${path}$`) }));

// The pages a password-reset mail links to: a browser opens them, without any key. The server
// keeps pages for e-mail verification there too, which this game does not use: they are gone.
const PAGES = /^\/apps\//;
const RESET_PAGES = [
  ['GET', '/apps/[A-Za-z0-9]{1,64}/request_password_reset'],
  ['POST', '/apps/[A-Za-z0-9]{1,64}/request_password_reset'],
  ['GET', '/apps/choose_password'],
  ['GET', '/apps/(password_reset_success|invalid_link)\\.html'],
].map(([method, path]) => ({ method, pattern: new RegExp(`^${path}$`, 'i') }));

function resetPage(req) {
  const method = req.method === 'HEAD' ? 'GET' : req.method;
  return RESET_PAGES.some(page => page.method === method && page.pattern.test(routedPath(req.path)));
}

function refuse(res, status, code, error) {
  res.status(status).json({ code, error });
}

// Walks without recursion: the nesting is what is being checked.
function hostile(value) {
  const stack = [[value, 1]];
  while (stack.length) {
    const [item, depth] = stack.pop();
    if (typeof item === 'string') {
      if (item.includes('\u0000')) {
        return 'A text holds a NUL character.';
      }
    } else if (item !== null && typeof item === 'object') {
      if (depth > MAX_DEPTH) {
        return 'The request nests too deeply.';
      }
      for (const [key, member] of Object.entries(item)) {
        if (key.includes('\u0000')) {
          return 'A text holds a NUL character.';
        }
        stack.push([member, depth + 1]);
      }
    }
  }
  return null;
}

// Query members such as "where" are JSON texts that the server decodes as it would a body.
function hostileQuery(query) {
  for (const text of Object.values(query)) {
    let decoded = text;
    if (/^\s*[[{]/.test(text)) {
      try {
        decoded = JSON.parse(text);
      } catch {
        continue;  // the server answers malformed JSON itself
      }
    }
    const found = hostile(decoded);
    if (found) {
      return found;
    }
  }
  return null;
}

const LOOPBACK = new Set(['127.0.0.1', '::1', '::ffff:127.0.0.1']);

// Whether the request shows any key that would make it more than a player's: parse-server
// takes the master key from a header, from a body's _MasterKey and from a basic authorisation.
function claimsMaster(req) {
  return req.get('X-Parse-Master-Key') !== undefined || req.get('X-Parse-Maintenance-Key') !== undefined ||
    req.get('Authorization') !== undefined ||
    (req.body !== null && typeof req.body === 'object' && '_MasterKey' in req.body);
}

function sameKey(given, masterKey) {
  if (typeof given !== 'string' || typeof masterKey !== 'string' || !masterKey) {
    return false;
  }
  const a = crypto.createHash('sha256').update(given).digest();
  const b = crypto.createHash('sha256').update(masterKey).digest();
  return crypto.timingSafeEqual(a, b);
}

// The operator: on this machine, with the right key in the header and no other key beside it.
function isOperator(req, masterKey) {
  return LOOPBACK.has(req.socket.remoteAddress) && sameKey(req.get('X-Parse-Master-Key'), masterKey) &&
    req.get('X-Parse-Maintenance-Key') === undefined && req.get('Authorization') === undefined &&
    !(req.body !== null && typeof req.body === 'object' && '_MasterKey' in req.body);
}

function effectiveMethod(req) {
  const override = req.method === 'POST' && req.body && req.body._method;
  return typeof override === 'string' ? override.toUpperCase() : req.method;
}

// A token without the revocable sessions' prefix is answered as any session the server does
// not know, which the game takes for an ended session.
function refuseUpgrade(req, res) {
  const token = req.get('X-Parse-Session-Token') || '';
  if (token.startsWith('r:')) {
    refuse(res, 400, 119, 'This session needs no upgrade.');
  } else {
    refuse(res, 400, 209, 'Invalid session token');
  }
}

// The query as the server's routes read it, made the request's own: they take this reading
// instead of reading the address again.
function keepQuery(req, query) {
  Object.defineProperty(req, 'query', { value: query, writable: true, enumerable: true, configurable: true });
}

// masterKey: the server's own; limits: the rate limits to hold (none: the test run's shared
// server); known: the server's answers they count on (identities.js); readQueryText: the
// server's own reader of a query string; databaseAnswers: whether its database answers.
function requestGuard({ masterKey, limits, known, readQueryText, databaseAnswers } = {}) {
  if (typeof readQueryText !== 'function') {
    throw new Error('the gate needs the server\'s reader of query strings');
  }
  const router = express.Router();
  router.use((req, res, next) => {
    const read = readQuery(req.url, readQueryText);
    if (read.problem) {
      refuse(res, 400, 102, read.problem);
      return;
    }
    keepQuery(req, read.query);
    if (isClosed() && !(req.method === 'POST' && req.path === '/logout')) {
      res.set('Retry-After', '60');
      refuse(res, 503, 100, closedText());
      return;
    }
    if (PAGES.test(routedPath(req.path))) {
      if (!resetPage(req)) {
        res.status(404).type('text').send('Not found.');
        return;
      }
      // The reset pages read forms of their own.
      next('router');
      return;
    }
    next();
  });
  // Every body is read as JSON whatever its content type, as the server does; the server's own
  // reader then finds it read.
  router.use(express.json({ limit: MAX_BODY, type: () => true, strict: false }));
  router.use((error, req, res, next) => {
    if (error.type === 'entity.too.large') {
      refuse(res, 413, 107, 'The request is too large.');
    } else if (error.status >= 400 && error.status < 500) {
      refuse(res, 400, 107, 'Invalid JSON.');
    } else {
      next(error);
    }
  });
  router.use((req, res, next) => {
    // Every body the server reads is a record: its readers take anything else for one and fail.
    const notRecord = req.body !== undefined &&
      (req.body === null || typeof req.body !== 'object' || Array.isArray(req.body));
    const both = namedInBoth(req.body, req.query);
    const found = (notRecord && 'The request is not a JSON object.') ||
      (both.length > 0 && `The body and the query both give ${both[0]}.`) || hostile(req.body) ||
      hostileQuery(req.query) || badInstallationId(req);
    if (found) {
      refuse(res, 400, 107, found);
      return;
    }
    const method = effectiveMethod(req);
    // The game signs in with a name or an address and a password only: no third-party or
    // anonymous accounts, whose checks would also send the server out to other hosts.
    const otherSignIn = req.body !== null && typeof req.body === 'object' && 'authData' in req.body;
    const operator = claimsMaster(req) && isOperator(req, masterKey);
    if (!operator && (claimsMaster(req) || otherSignIn ||
        !OPEN_ROUTES.some(r => r.method === method && r.pattern.test(req.path)))) {
      refuse(res, 403, 119, 'The game service does not offer this request.');
      return;
    }
    const shape = operator ? null : requestShapeProblem(req, method);
    if (shape) {
      refuse(res, 400, shape.code, shape.error);
      return;
    }
    next();
  });
  if (limits) {
    router.use(rateLimiter(limits, known));
  }
  router.post('/upgradeToRevocableSession', refuseUpgrade);
  router.get('/health', healthRoute(databaseAnswers));
  return router;
}

module.exports = { requestGuard, MAX_BODY, OPEN_ROUTES };
