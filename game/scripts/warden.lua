-- Stage 1, level 1: the Warden's Hall, the last level of the demo. The Tide
-- Lantern stands dark; its gauges open the portal meter: fire low and water
-- high while the lantern is cold. Orvund keeps the flame-heart: a click
-- opens his conversation, which may start the element battle. Won, he gives
-- up the heart and fades away; lost, he says so and can be fought again. The
-- heart held over the lantern lights it; once it burns, the closing text is
-- read and the game ends.

TideLantern = ObjectTable({})

local PULSE_LOW = 110
local PULSE_TIME = 60
local LIGHT_UP_TIME = 120
local BAR_SLIDE = 40
-- Kept out of the saved data: a level restored while the closing text was
-- up shows it again.
local endingShown = false
local gameEnded = false

-- The lantern's fire and water readings in percent.
function TideLantern.Readings(lit)
  if lit then
    return 70, 70
  end
  return 15, 95
end

function TideLantern.OnLevelLoad(obj)
  local level = obj.mPdata
  Demo.Log("level", "1.1 enter")
  endingShown = false
  gameEnded = false
  if not Demo.Flag(level.mCsData, "WardenSeen") then
    level.mCsData:SetVal("WardenSeen", true)
    level:ShowCurLevelInfo()
    Demo.Log("warden", "info")
  end
end

-- Once lit, the glow breathes: down and up again, over and over. When it
-- has first come up full the closing text is shown; once that box is put
-- away the game ends.
function TideLantern.OnUpdate(obj)
  local level = obj.mPdata
  if not Demo.Flag(level.mCsData, "LanternLit") or gameEnded then
    return
  end
  if endingShown and not level.mInfo:IsAlive() then
    gameEnded = true
    if SetCurrentProfileData then
      SetCurrentProfileData(gGobj, "CurrentCutSceneId", "CsOutro")
    end
    level:LevelComplete(true, 0)
    Demo.Log("lantern", "game end")
    return
  end
  if obj.mAlpha:FinishedChange() and not endingShown then
    endingShown = true
    level:ShowImportantInfo(Demo.Text("MV_TXT_ENDING"))
    Demo.Log("lantern", "ending")
  end
  if obj.mAlpha:FinishedChange() then
    if Demo.Flag(obj.mCsData, "PulseDown") then
      obj.mCsData:SetVal("PulseDown", false)
      obj.mAlpha:SetupChange(PULSE_LOW, 255, PULSE_TIME, XeAutoNumChgr.XE_ANCM_LINEAR)
    else
      obj.mCsData:SetVal("PulseDown", true)
      obj.mAlpha:SetupChange(255, PULSE_LOW, PULSE_TIME, XeAutoNumChgr.XE_ANCM_LINEAR)
    end
  end
end

function TideLantern.OnMouseEnter(obj, held)
  Demo.ShowName(obj, "MV_OBJ_LANTERN", 40)
end

function TideLantern.GetCursorInfo(obj, poly, heldName)
  return { [0] = true, [1] = XeGobj.CURSOR_ZOOM }
end

function TideLantern.OnClick(obj, heldName, held, poly, x, y)
  local level = obj.mPdata
  local lit = Demo.Flag(level.mCsData, "LanternLit")
  if heldName == "inv_heart" and not lit then
    Demo.Take(level, "inv_heart")
    level.mCsData:SetVal("LanternLit", true)
    Demo.Sound("MvSFX_LanternLit")
    -- The heart was the last thing carried: the bar goes, so that it does
    -- not cover the closing text.
    level.mBar:HideBar(BAR_SLIDE, false)
    obj.mCsData:SetVal("PulseDown", false)
    obj.mAlpha:SetupChange(0, 255, LIGHT_UP_TIME, XeAutoNumChgr.XE_ANCM_LINEAR)
    Demo.Log("lantern", "lit")
    return true
  end
  local fire, water = TideLantern.Readings(lit)
  -- The meter's close button hangs below it, where the open bar would be.
  level.mBar:HideBar(BAR_SLIDE, false)
  AddPortalMeterWidget(level, fire, water, "Tide Lantern")
  Demo.Log("lantern", "meter " .. fire .. "/" .. water)
  return true
end

-- The cold lantern is drawn as it is, a dark brass cage; once lit its
-- glowing picture is added over it by the glow's alpha.
function TideLantern.OnDraw(obj, g)
  local pos = obj.mMover:GetPos()
  g:SetColorizeImages(true)
  g:SetColor(Color(255, 255, 255, 255))
  g:DrawImageF(XeImageWrap("MV_IMG_S1_TIDE_LANTERN_DARK"):GetImage(), pos.x, pos.y)
  if Demo.Flag(obj.mPdata.mCsData, "LanternLit") then
    local alpha = math.min(255, math.max(0, math.floor(obj.mAlpha:GetVal())))
    local mode = g:GetDrawMode()
    g:SetDrawMode(Graphics.DRAWMODE_ADDITIVE)
    local lit = XeImageWrap("MV_IMG_S1_TIDE_LANTERN"):GetImage()
    g:SetColor(Color(255, 255, 255, alpha))
    g:DrawImageF(lit, pos.x, pos.y)
    g:DrawImageF(lit, pos.x, pos.y)
    g:SetDrawMode(mode)
  end
  g:SetColorizeImages(false)
end

-- Orvund bobs in the water at sub-pixel offsets with an additive glow over
-- him; his click opens his conversation, whose first answer starts the
-- battle.
Orvund = ObjectTable({})

local ORVUND_FADE = 80

function Orvund.OnMouseEnter(obj, held)
  if not Demo.Flag(obj.mCsData, "Fading") then
    Demo.ShowName(obj, "MV_OBJ_ORVUND", 80)
  end
end

function Orvund.GetCursorInfo(obj, poly, heldName)
  return { [0] = not Demo.Flag(obj.mCsData, "Fading"), [1] = XeGobj.CURSOR_HAND }
end

function Orvund.OnClick(obj, heldName, held, poly, x, y)
  local level = obj.mPdata
  if Demo.Flag(obj.mCsData, "Fading") then
    return false
  end
  AddDialogWidget(level, obj, "DLG_ORVUND_1", true)
  Demo.Log("dialog", "DLG_ORVUND_1")
  return true
end

-- The conversation's late action: the battle, which counts its fights in
-- his custom data and gives later ones less health. His stage record starts
-- the count at 2, so that the first fight is already the short one: at full
-- health it ran to some 25 exchanges even played well.
function Orvund.StartBattle(obj)
  local level = obj.mPdata
  -- A fight after a lost one starts from a clean verdict.
  level.mCsData:SetVal("BattleOver", false)
  level.mCsData:SetVal("s07_sc01_player_won", false)
  level.mCsData:SetVal("s07_sc01_orvund_won", false)
  AddBattleWidget(level, obj, "BattleOver")
  Demo.Log("battle", "start")
end

-- Once the battle has closed: won, the heart is given where he floats and
-- he fades; lost, he says so and waits for the next fight.
function Orvund.AfterBattle(obj)
  local level = obj.mPdata
  level.mCsData:SetVal("s07_sc01_battle_end", false)
  if Demo.Flag(level.mCsData, "BattleOver") and Demo.Flag(level.mCsData, "s07_sc01_player_won") then
    Demo.Log("battle", "BattleOver won")
    obj.mCsData:SetVal("Fading", true)
    obj.mAlpha:SetupChange(255, 0, ORVUND_FADE, XeAutoNumChgr.XE_ANCM_LINEAR)
    local pos = obj.mMover:GetPos()
    Demo.Give(level, "inv_heart", pos.x + 120, pos.y + 180)
    level:ShowInfo(Demo.Text("MV_TXT_ORVUND_BEATEN"), XeLevelPlayData.XE_LPIDM_NORMAL_INFO, 450)
  else
    Demo.Log("battle", "BattleOver lost")
    level.mCsData:SetVal("s07_sc01_orvund_won", false)
    level:ShowImportantInfo(Demo.Text("MV_TXT_ORVUND_WINS"))
  end
end

function Orvund.OnUpdate(obj)
  if Demo.Flag(obj.mPdata.mCsData, "s07_sc01_battle_end") then
    Orvund.AfterBattle(obj)
  end
  if Demo.Flag(obj.mCsData, "Fading") and obj.mAlpha:FinishedChange() and not obj.mIsDone then
    obj.mIsDone = true
    Demo.Log("orvund", "gone")
  end
end

function Orvund.OnDraw(obj, g)
  local alpha = math.floor(obj.mAlpha:GetVal())
  if alpha <= 0 then
    return
  end
  alpha = math.min(alpha, 255)
  local image = XeImageWrap("MV_IMG_S1_ORVUND")
  local pos = obj.mMover:GetPos()
  local t = obj.mUpdateCount
  local bob = math.sin(t * 0.04) * 5
  local sway = math.sin(t * 0.017) * 2.5
  g:SetLinearBlend(true)
  g:SetColorizeImages(true)
  g:SetColor(Color(255, 255, 255, alpha))
  g:DrawImageF(image:GetImage(), pos.x + sway, pos.y + bob)
  local mode = g:GetDrawMode()
  g:SetDrawMode(Graphics.DRAWMODE_ADDITIVE)
  local glow = 50 + math.floor(30 * math.sin(t * 0.06))
  g:SetColor(Color(255, 200, 150, math.floor(glow * alpha / 255)))
  g:DrawImageF(image:GetImage(), pos.x + sway, pos.y + bob - 1.5)
  g:SetColorizeImages(false)
  g:SetDrawMode(mode)
end

-- The back stairs down to the Sluice Gallery: the common exit, with its
-- name on hover.
BackStairs = ObjectTable({})
setmetatable(BackStairs, { __index = Exit })

function BackStairs.OnMouseEnter(obj, held)
  Demo.ShowName(obj, "MV_OBJ_BACK_STAIRS", 0)
end
