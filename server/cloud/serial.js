'use strict';
// Changes of matches run one at a time: two players pairing with the same waiting request,
// or a turn committed twice at once, would otherwise both read the match before either
// writes it. The server is one process, so a queue in memory is enough.

let tail = Promise.resolve();

function serialized(work) {
  const run = tail.then(work, work);
  tail = run.catch(() => {});
  return run;
}

module.exports = { serialized };
