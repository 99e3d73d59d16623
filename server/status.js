'use strict';
// The status service the game asks before it logs in, lists matches, creates an account or
// resets a password: GET /status/<game id>/status?version=&platform=&extra=
// Every value is a JSON text, as the game reads them.

const express = require('express');
const { GAME_IDS, currentStatus } = require('./serviceStatus');

function statusRouter() {
  const router = express.Router();
  router.get('/:game/status', (req, res) => {
    res.set('Cache-Control', 'no-store');
    if (!GAME_IDS.includes(req.params.game)) {
      res.status(404).json({ error: 'Unknown game.' });
      return;
    }
    res.json(currentStatus());
  });
  return router;
}

module.exports = { statusRouter };
