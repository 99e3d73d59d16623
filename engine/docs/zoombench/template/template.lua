-- The template project's script: the button's handler sends an alarm, which the workbench logs.
function templateClicked(button)
    zoom:SendAlarm("template clicked")
end
