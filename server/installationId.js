'use strict';
// The device id a request names (a header, or a body's _InstallationId), which every session
// made by a log-in keeps: the game sends a 36-character UUID, or nothing before it has one.
// Anything else is refused at the gate rather than stored fifty times over.

const { MAX_INSTALLATION_ID } = require('./quota');

const PATTERN = new RegExp(`^[A-Za-z0-9-]{0,${MAX_INSTALLATION_ID}}$`);

function badInstallationId(req) {
  const named = [req.get('X-Parse-Installation-Id')];
  if (req.body !== null && typeof req.body === 'object' && '_InstallationId' in req.body) {
    named.push(req.body._InstallationId);
  }
  return named.some(id => id !== undefined && !(typeof id === 'string' && PATTERN.test(id)))
    ? 'Invalid installation id.' : null;
}

module.exports = { badInstallationId };
