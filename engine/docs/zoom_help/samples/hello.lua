-- The sample layout's script: the button changes the greeting and tells the scene.
function sayHello(button)
    local greeting = zoom:LookUpById("greeting")
    greeting.text = "Hello again"
    zoom:SendAlarm("hello")
end
