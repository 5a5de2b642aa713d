-- Stage 1, level 0: the Sluice Gallery, the last stage of the demo so far.
-- The water is drawn by its own script; the Warden's door opens and the
-- game ends.

local DOOR_OPENS = 30
local GAME_DONE = 60

WardenDoor = ObjectTable({})

function WardenDoor.OnLevelLoad(obj)
  Demo.Log("level", "1.0 enter")
end

function WardenDoor.OnUpdate(obj)
  local level = obj.mPdata
  local n = Demo.Tick(obj)
  if n == DOOR_OPENS then
    obj.mCurCell = 1
    Demo.Log("gallery", "door")
  elseif n == GAME_DONE then
    if SetCurrentProfileData then
      SetCurrentProfileData(gGobj, "CurrentCutSceneId", "CsOutro")
    end
    level:LevelComplete(true, 0)
    Demo.Log("gallery", "game end")
  end
end

-- The flooded floor sways at sub-pixel offsets, with a faint additive
-- shimmer over it.
Water = ObjectTable({})

function Water.OnDraw(obj, g)
  -- Looked up at every draw, as the picture goes with the stage's group.
  local waterImage = XeImageWrap("MV_IMG_S1_WATER")
  local pos = obj.mMover:GetPos()
  local t = obj.mUpdateCount
  local sway = math.sin(t * 0.03) * 4
  g:SetLinearBlend(true)
  g:DrawImageF(waterImage:GetImage(), pos.x + sway, pos.y)
  local mode = g:GetDrawMode()
  g:SetDrawMode(Graphics.DRAWMODE_ADDITIVE)
  g:SetColorizeImages(true)
  g:SetColor(Color(255, 255, 255, 40))
  g:DrawImageF(waterImage:GetImage(), pos.x - sway, pos.y + 2)
  g:SetColorizeImages(false)
  g:SetDrawMode(mode)
end
