'use strict';
// What one player, or a stranger with a few accounts of his own, can leave on this server's
// disk besides what the rate limits count (rateLimits.js): each store's bound, in one place
// for the code that holds it and the tests that check it.

module.exports = {
  // Live sessions of one player; past it the oldest end.
  MAX_SESSIONS: 50,
  // States of one match that no turn committed; past it the oldest go.
  MAX_LOOSE_STATES: 4,
  // The log: a file is begun afresh past this size, and this many earlier ones are kept.
  MAX_LOG_BYTES: 10 * 1024 * 1024,
  OLD_LOGS: 3,
  // Lines written in a minute, of one kind and in all; past it they are counted, and the
  // counts are written.
  LINES_PER_KIND: 30,
  LINES_PER_MINUTE: 600,
  // Mails kept in the run's mailbox folder; past it the oldest go.
  MAX_MAILS: 500,
};
