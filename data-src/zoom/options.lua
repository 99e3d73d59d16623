-- The scripted options screen: the state alarms of the options scene set the widgets. A state
-- alarm is a name and values separated by spaces; see options.xml for the widgets' ids.

local ON_COLOUR, OFF_COLOUR = "#3FBF6FFF", "#1D2A3FFF"
local ON_TEXT, OFF_TEXT = "#0E3A1EFF", "#EEF3FAFF"

local function words(text)
    local list, at = {}, 1
    while true do
        local first, last = string.find(text, "%S+", at)
        if not first then
            return list
        end
        list[#list + 1] = string.sub(text, first, last)
        at = last + 1
    end
end

-- Sets an attribute of the object of that id and lays the object out again.
local function set(id, attribute, value)
    local object = zoom:LookUpById(id)
    if object then
        object:SetAttribute(attribute, value)
        object:NotifyUpdate()
    end
end

local function show(id, visible)
    local object = zoom:LookUpById(id)
    if object then
        object.visibleFlag = visible
    end
end

-- Lights the ON or the OFF button of a row.
local function showSwitch(stem, on)
    set("options_" .. stem .. "_onbutton.plate", "color", on and ON_COLOUR or OFF_COLOUR)
    set("options_" .. stem .. "_onbutton.label", "color", on and ON_TEXT or OFF_TEXT)
    set("options_" .. stem .. "_offbutton.plate", "color", on and OFF_COLOUR or ON_COLOUR)
    set("options_" .. stem .. "_offbutton.label", "color", on and OFF_TEXT or ON_TEXT)
end

-- A bar from low to high, filled up to value, with the value beside it.
local function showBar(id, value, low, high, shown)
    local frame = zoom:LookUpById(id .. ".frame")
    if not frame then
        return
    end
    local width = tonumber(frame:GetAttribute("width")) or 0
    local part = (value - low) / (high - low)
    if part < 0 then part = 0 elseif part > 1 then part = 1 end
    set(id .. ".fill", "width", tostring(math.floor((width - 2) * part + 0.5)))
    set(id .. ".value", "text", shown)
end

-- A choice row: its value, and its apply and undo buttons while a choice is pending.
local function showChoice(stem, value, pending)
    set("options_" .. stem .. "_value", "text", value)
    show("options_" .. stem .. "_applybutton", pending)
    show("options_" .. stem .. "_cancelbutton", pending)
end

local handlers = {
    options_soundeffects = function(w) showSwitch("soundeffects", w[2] == "on") end,
    options_soundeffects2_bar = function(w)
        local v = tonumber(w[2]) or 0
        showBar("options_soundeffects2_bar", v, 0, 100, tostring(v))
    end,
    options_music = function(w) showSwitch("music", w[2] == "on") end,
    options_music2_bar = function(w)
        local v = tonumber(w[2]) or 0
        showBar("options_music2_bar", v, 0, 100, tostring(v))
    end,
    options_brightness_bar = function(w)
        local v = tonumber(w[2]) or 0
        showBar("options_brightness_bar", v, -10, 10, string.format("%+d", v))
    end,
    options_language = function(w) showChoice("language2", table.concat(w, " ", 2), false) end,
    options_fullscreen = function(w) showSwitch("fullscreen", w[2] == "on") end,
    options_fullscreensize = function(w)
        local width, height = tonumber(w[2]) or 0, tonumber(w[3]) or 0
        local size = (width > 0 and height > 0) and (width .. " x " .. height) or "-"
        showChoice("fullscreensize2", size, w[4] == "show")
    end,
    options_nativeresolution = function(w) showSwitch("nativeresolution", w[2] == "on") end,
    options_vsync = function(w) showSwitch("vsync", w[2] == "on") end,
    options_userinterface = function(w) showChoice("userinterface2", w[2] or "", w[#w] == "show") end,
    options_videodriver = function(w)
        showChoice("videodriver2", table.concat(w, " ", 2, #w - 1), w[#w] == "show")
        -- The last state alarm of the scene's start: the screen is ready to be seen.
        show("options_scene", true)
    end,
}

function optionsOnAlarm(text)
    local w = words(text or "")
    local handler = w[1] and handlers[w[1]]
    if handler then
        handler(w)
    end
    return false
end

function optionsActivateAboutTheAuthor()
    local author, credits = zoom:LookUpById("options_abouttheauthor_text"), zoom:LookUpById("options_credits")
    if author then author.activeFlag = true end
    if credits then credits.activeFlag = false end
end

function optionsActivateCredits()
    local author, credits = zoom:LookUpById("options_abouttheauthor_text"), zoom:LookUpById("options_credits")
    if author then author.activeFlag = false end
    if credits then credits.activeFlag = true end
end
