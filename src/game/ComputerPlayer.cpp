/*
 * Takes the computer's turn in two stages: BeginTurn raises a flag, and the next Think lowers it
 * and requests the shot.
 */
#include "ComputerPlayer.h"

#include "Game.h"
#include "gameRandom.h"

void ComputerPlayer::Reset()
{
    random.SetSeed(localMatchSeed());
    thinking = false;
}

void ComputerPlayer::BeginTurn(int)
{
    thinking = true;
}

void ComputerPlayer::Think()
{
    if (!thinking)
        return;
    thinking = false;
    getGame().Fire(FIRE_REQUESTED);
}

ComputerPlayer& getComputerPlayer()
{
    static ComputerPlayer player;
    return player;
}
