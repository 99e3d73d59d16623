-- The starter pack's scripts: its game and round hooks, and the functions its triggers call.

-- The rounds of this match. The pack's environment is made afresh before every shot, when its
-- BEGINGAME hook runs again, so the count lives in the script, which every match loads anew.
local roundsPlayed = 0

-- Before every shot; at the start of the match it notes how many weapons are in play.
function starterBeginGame()
    if roundsPlayed > 0 then
        return
    end
    local inPlay = 0
    for i = 0, totalWeapons() - 1 do
        if not getWeapon(i).removedFlag then
            inPlay = inPlay + 1
        end
    end
    printf("Starter pack: %d of %d weapons in play\n", inPlay, totalWeapons())
end

function starterBeginRound()
    roundsPlayed = roundsPlayed + 1
end

function starterEndRound()
    printf("Starter pack: round %d over\n", roundsPlayed)
end

-- Lucky Spread: three to six pellets, drawn from the match's generator so that both players
-- of a match see the same count. The trigger loops AX times and turns each pellet 6 degrees
-- further, so the first angle is set back to centre the fan on the barrel.
function starterLuckySpread()
    local count = 3 + commonNetRnd(4)
    self.m_ax = count
    self.m_angle = self.m_angle - (count + 1) * 3
end
