-- The engine's message and confirmation boxes. A box shows its texts on its parts, takes the
-- keyboard and waits; its answer goes to the game as the alarm named for it. Return answers
-- OK or yes, N answers no, Escape cancels.

local KEY_RETURN, KEY_ESCAPE, KEY_N, KEY_Y = 10, 27, 78, 89

-- The alarms of each open box, by its id.
local openBoxes = {}

local function open(id, texts, alarms)
    local box = zoom:LookUpById(id)
    if not box then
        return false
    end
    for part, text in pairs(texts) do
        local object = zoom:LookUpById(id .. "." .. part)
        if object then
            object:SetAttribute("text", text)
        end
    end
    openBoxes[id] = alarms
    box.activeFlag = true
    box.visibleFlag = true
    box:SetAttribute("focusFlag", "TRUE")
    return true
end

local function close(box, answer)
    local alarms = openBoxes[box.id]
    if not alarms then
        return false
    end
    openBoxes[box.id] = nil
    box.activeFlag = false
    box.visibleFlag = false
    box:SetAttribute("focusFlag", "FALSE")
    local alarm = alarms[answer]
    if alarm then
        zoom:SendAlarm(alarm)
    end
    return true
end

function showCommonZoomMessageBox(titleText, messageText, blockingFlag, okText, okAlarm, cancelAlarm)
    return open("messageBox", {title = titleText, message = messageText, ok = okText or "OK"},
                {ok = okAlarm, cancel = cancelAlarm})
end

function showCommonZoomConfirmationBox(titleText, messageText, blockingFlag, yesText, yesAlarm, noText, noAlarm,
                                       cancelAlarm)
    return open("confirmationBox",
                {title = titleText, message = messageText, yes = yesText or "Yes", no = noText or "No"},
                {yes = yesAlarm, no = noAlarm, cancel = cancelAlarm})
end

function answerMessageBox(scancode)
    if scancode == KEY_RETURN then
        return close(self, "ok")
    elseif scancode == KEY_ESCAPE then
        return close(self, "cancel")
    end
    return false
end

function answerConfirmationBox(scancode)
    if scancode == KEY_RETURN or scancode == KEY_Y then
        return close(self, "yes")
    elseif scancode == KEY_N then
        return close(self, "no")
    elseif scancode == KEY_ESCAPE then
        return close(self, "cancel")
    end
    return false
end
