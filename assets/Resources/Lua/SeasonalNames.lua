-- Seasonal rival names: each season brings two herds named for it. Names only, so play is unchanged;
-- a name already in the table is not added again.
local seasons = {
  { months = { 12, 1, 2 }, label = "winter", names = { { "雪原猛犸", "Snow Stompers" }, { "冰川龙", "Glacier Claws" } } },
  { months = { 3, 4, 5 }, label = "spring", names = { { "花丛迅猛龙", "Blossom Raptors" }, { "春雷龙", "Thunder Sprouts" } } },
  { months = { 6, 7, 8 }, label = "summer", names = { { "烈日霸王", "Sun Kings" }, { "沙滩甲龙", "Beach Shells" } } },
  { months = { 9, 10, 11 }, label = "autumn", names = { { "落叶剑龙", "Leaf Plates" }, { "丰收角龙", "Harvest Horns" } } },
}

local month = os.date("*t").month
for _, season in ipairs(seasons) do
  for _, m in ipairs(season.months) do
    if m == month then
      local added = 0
      for _, pair in ipairs(season.names) do
        if game.addRivalName(pair[1], pair[2]) then added = added + 1 end
      end
      game.log("Seasonal names for " .. season.label .. ": " .. added .. " rival names added")
      return
    end
  end
end
