'use strict';
// What one account can keep on this server over any time, whatever the rate limits let
// through and however many players it plays with: every store it adds to is held to a count or
// a size per player, and the counts below add up to ACCOUNT_QUOTA_BYTES. A row shared by two
// players (a match and its states) is charged in full to each of them, and each of them holds
// it to his own counts. The figures leave an honest player room: the game writes a few hundred
// bytes of metadata, sends a 36-character installation id, and lists a player's newest
// hundred matches.

const KB = 1024;
const MB = 1024 * KB;

module.exports = {
  // One player's metadata of a match, as JSON text: his colour and the weapons on offer.
  MAX_METADATA_BYTES: 4 * KB,
  // The device's id a session keeps: letters, digits and dashes.
  MAX_INSTALLATION_ID: 64,
  // Invitations a player sent that nobody answered yet; past it a further one is refused.
  MAX_OPEN_INVITATIONS: 10,
  // Of each kind a player received (those his filter holds back are the other kind); past it
  // a further one is refused to a sender who would hold most of them, else the newest of the
  // sender who holds most is closed as dropped by the server (cloud/givingWay.js). None is
  // answered for the player.
  MAX_RECEIVED_INVITATIONS: 20,
  // Matches a player is in that are being played; past it no further one starts.
  MAX_PLAYING: 20,
  // Ended matches a player keeps, on either side of them: finished ones (with their final state
  // only), and invitations declined, withdrawn or dropped. Past it the oldest of the pair that
  // gives way goes, so these are what one account stores of them however many accounts flood
  // it, and a pair never loses one while another pair holds more.
  MAX_FINISHED: 30,
  MAX_UNANSWERED: 10,
  // Rows of one player's friend list and ignore list.
  MAX_FRIENDS: 200,
  MAX_IGNORED: 200,
  // A match in play keeps its latest committed state and the one before it, the states its
  // player to move uploaded for the turn (4 at most, storeBounds.js) and a fire hint: 7 states of
  // 64 kB and the row of 9 kB at most, about 460 kB. 20 of them, 30 finished ones of about
  // 75 kB, 60 invitations (10 sent, 40 received, 10 ended) of 9 kB, the rest in rows of a few
  // kB: about 12 MB.
  ACCOUNT_QUOTA_BYTES: 16 * MB,
};
