-- The first script the game runs: the handlers every object table falls
-- back to, then every other script of the list, each once.
local function noop() end

DefaultHandlers = {
  OnClick = function() return false end,
  GetCursorInfo = function() return { [0] = false, [1] = 0 } end,
  GetParticleSystemInfo = function() return { [0] = false, [1] = "" } end,
}
for _, name in ipairs({ "OnInit", "OnLoad", "OnSave", "OnLevelLoad", "OnLevelExit",
                        "OnMoused", "OnUnMoused", "OnMouseEnter", "OnMouseLeave",
                        "OnUpdate", "OnDraw", "NormalSize" }) do
  DefaultHandlers[name] = noop
end

if gDataManager then
  local id = gDataManager:GetNextScriptId()
  while id ~= "" do
    if id ~= "01_BOOT" then
      local text = gDataManager:GetScript(id)
      if text:byte(1) ~= 27 then
        local chunk = assert(loadstring(text, "=" .. id))
        chunk()
      end
    end
    id = gDataManager:GetNextScriptId()
  end
end
