'use strict';
// The cloud code of the Kelvador backend: every function and trigger the game relies on.

require('./accounts');
require('./friends');
require('./matches');
require('./turns');
