'use strict';
// What one player, or a stranger with a few accounts of his own, can leave on this server's
// disk besides what the rate limits count (rateLimits.js): each store's bound, in one place
// for the code that holds it and the tests that check it. A test that must see a bound reached
// without writing for minutes sets a smaller one through the environment.

function smaller(name, bound) {
  const value = Number(process.env[name]);
  return Number.isInteger(value) && value > 0 && value < bound ? value : bound;
}

module.exports = {
  // Live sessions of one player; past it the oldest end.
  MAX_SESSIONS: 50,
  // States of one match that no turn committed; past it the oldest go.
  MAX_LOOSE_STATES: 4,
  // The log: a file is begun afresh past this size, and this many earlier ones are kept.
  MAX_LOG_BYTES: smaller('KELVADOR_BACKEND_LOG_BYTES', 10 * 1024 * 1024),
  OLD_LOGS: 3,
  // Lines written in a minute, of one kind and in all; past it they are counted, and the
  // counts are written.
  LINES_PER_KIND: smaller('KELVADOR_BACKEND_LOG_LINES_PER_KIND', 30),
  LINES_PER_MINUTE: 600,
  // Mails kept in the run's mailbox folder; past it the oldest go.
  MAX_MAILS: smaller('KELVADOR_BACKEND_MAX_MAILS', 500),
};
