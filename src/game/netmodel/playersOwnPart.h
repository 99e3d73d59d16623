// What of a match model belongs to one player and to no other device: the weapons the player
// took from the shop and holds now, its name and colour, its aim as it stands, and the shots it
// fired. The other device of a local-network match speaks for its own player only, so when its
// model is taken these stay as this device holds them.
#pragma once

struct MatchModelRecord;

// Puts the part of player 0 or 1 that `held` stores into `received`: both of the player's
// entries (the list taken from the shop, the weapons, name and colour it has now), its aim in
// the latest entry (angle, power, weapon and moves; where its tank stands is the outcome of the
// last shot, which stays the received one), and its shot record of every round of its turn that
// `held` stores. A record that holds no round of the match yet (round below 1) has nothing of
// the player to keep.
void keepPlayersOwnPart(MatchModelRecord& received, const MatchModelRecord& held, int player);
