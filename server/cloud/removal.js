'use strict';
// Removing rows that another request may be removing at the same moment (two log-ins of one
// account trimming its sessions side by side): a row already gone is no failure.

/* global Parse */

const { MASTER } = require('./users');

async function destroyPresent(objects, what) {
  try {
    await Parse.Object.destroyAll(objects, MASTER);
  } catch (error) {
    const failures = error && Array.isArray(error.errors) ? error.errors : [error];
    const real = failures.filter(failure => !(failure && failure.code === Parse.Error.OBJECT_NOT_FOUND));
    if (real.length) {
      const first = real[0];
      console.error(`${what}: ${failures.length} of ${objects.length} not removed: ${first && first.message ? first.message : first}`);
    }
  }
}

module.exports = { destroyPresent };
