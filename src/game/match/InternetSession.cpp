#include "NetworkSession.h"

#include "Game.h"

InternetSession::InternetSession() : NetworkSession(GAME_MODE_INTERNET) {}

void InternetSession::BeforeUpdates(Game& game, OnlineService& service, double seconds)
{
    game.PollInternetMatch(service, seconds);
}
