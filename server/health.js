'use strict';
// What GET /health answers: whether the server can serve a request, which it cannot while its
// database does not answer (a request then fails whatever it asks). The database is asked for
// one row of its own, and a database that keeps the question waiting counts as one that does
// not answer.

const WAIT_MS = 2000;

function databaseAnswers(appId) {
  // Read here, not where the gate is: the server's modules set up its logs as they load.
  const Config = require('parse-server/lib/Config');
  return async () => {
    let timer;
    const late = new Promise(resolve => {
      timer = setTimeout(() => resolve(false), WAIT_MS);
    });
    const asked = Config.get(appId).database.adapter.getClass('_User').then(() => true, () => false);
    try {
      return await Promise.race([asked, late]);
    } finally {
      clearTimeout(timer);
    }
  };
}

// The answer itself: parse-server's own form, {"status": "ok"}, while the database answers.
function healthRoute(answers) {
  return async (req, res) => {
    if (await answers()) {
      res.json({ status: 'ok' });
    } else {
      res.set('Retry-After', '5');
      res.status(503).json({ status: 'error', error: 'The database does not answer.' });
    }
  };
}

module.exports = { databaseAnswers, healthRoute };
