// The items panel: slots filled from the level's items, the level-1 watering-can rule, the
// fade of a found item's slot, the bomb frame and bar, resumed levels and the winning pop-in.
#include <gtest/gtest.h>

#include "SceneTestSupport.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/Slider.h"
#include "scene/ItemsContainer.h"

using namespace scene_test;
using korvix::ui::ItemPreviewImage;
using korvix::ui::ItemsContainer;

namespace {

std::vector<ItemSpec> LevelOneItems() {
  return {
      {"rake_item01_diff0_layout_0", "rake", {100, 500, 80, 40}},
      {"wateringcan_item01_diff0_layout_0", "WateringCan", {400, 300, 60, 60}},
      {"glove_item01_diff0_layout_0", "glove", {700, 600, 50, 50}},
      {"pot_item01_diff0_layout_0", "pot", {850, 250, 40, 40}},
  };
}

struct PanelFixture : SceneFixture {
  ItemsContainer* panel = nullptr;
  // The scene fixture starts from a fresh game and ends with a reset.
  explicit PanelFixture(int level, std::vector<ItemSpec> specs = LevelOneItems()) : SceneFixture(std::move(specs)) {
    korvix::GlobalGameData::SetLevel(level);
    auto* canvas = platform::CreateCanvas(t.world(), "GameUI", {1024, 768});
    panel = korvix::ui::BuildItemsPanel(t.world(), canvas->gameObject());
    korvix::SetRandomRangeForTests([](int, int hi) { return hi - 1; });  // scene order reversed
  }
  void Fill(const std::string& mode = "standart") {
    Init(mode, 0, 0);
    panel->SetImages(mgr->ActiveItemsAtStartArray(), mode == "silhouette");
  }
  std::vector<std::string> Status() const { return panel->GetItemsStatus(); }
};

const std::string F = ItemPreviewImage::kFoundStatus;

}  // namespace

TEST(ItemsPanel, SlotsFollowTheSearchIndexesAndTheRestFadeAway) {
  PanelFixture f(5);
  f.Fill();
  ASSERT_EQ(f.panel->images.size(), 10u);
  // Reversed scene order: pot 0, glove 1, wateringcan 2, rake 3.
  EXPECT_EQ(f.Status(), (std::vector<std::string>{"pot", "glove", "wateringcan", "rake", F, F, F, F, F, F}));
  for (auto* it : f.mgr->ActiveItemsAtStartArray())
    EXPECT_EQ(f.panel->GetItemPreview(it->itemName), f.panel->Slot(static_cast<size_t>(it->SearchIndx)));
  EXPECT_EQ(f.panel->Slot(0)->img->sprite, f.Item("pot")->GetSprite());
  EXPECT_EQ(f.panel->Slot(0)->img->material, platform::SpriteMaterial::Plain());
  EXPECT_EQ(f.panel->GetItemPreview("nothing"), nullptr);
}

TEST(ItemsPanel, FirstLevelPutsTheWateringCanInTheThirdSlot) {
  struct Case {
    std::vector<ItemSpec> specs;
    std::vector<std::string> status;
  } cases[] = {
      // Array order decides, whatever the search indexes; the can is swapped into slot 2.
      {LevelOneItems(), {"pot", "glove", "wateringcan", "rake"}},
      {{LevelOneItems()[1], LevelOneItems()[0], LevelOneItems()[2]}, {"glove", "rake", "wateringcan"}},
      // No watering can: the order stays, with a log line.
      {{LevelOneItems()[0], LevelOneItems()[2]}, {"glove", "rake"}},
  };
  for (auto& c : cases) {
    PanelFixture f(1, c.specs);
    f.Fill();
    auto st = f.Status();
    st.resize(c.status.size());
    EXPECT_EQ(st, c.status);
  }
}

TEST(ItemsPanel, FoundItemsSlotFadesOutInAThirdOfASecond) {
  PanelFixture f(5);
  f.Fill();
  f.Step(30);  // the unused slots have faded
  auto* slot = f.panel->GetItemPreview("glove");
  slot->ClosePreview();
  f.t.Seconds(0.15);
  EXPECT_NEAR(slot->img->color.a, 0.5f, 0.06f);
  EXPECT_EQ(slot->Status(), "glove");
  f.t.Seconds(0.2);
  EXPECT_EQ(slot->Status(), F);
  EXPECT_EQ(f.panel->GetItemsStatus()[1], F);
}

TEST(ItemsPanel, BombBarDrainsAndResets) {
  PanelFixture f(5);
  f.Fill("bomb");
  auto* slot = f.panel->GetItemPreview("rake");
  EXPECT_EQ(f.panel->TutorActionGetBombCell(), nullptr);
  slot->UpdateBombProgress(0);
  EXPECT_TRUE(slot->IsBomb());
  EXPECT_TRUE(slot->bombContainer->ActiveSelf());
  EXPECT_FLOAT_EQ(slot->BombValue(), 1);
  slot->UpdateBombProgress(25);
  EXPECT_FLOAT_EQ(slot->BombValue(), 0.75f);
  slot->UpdateBombProgress(100);
  EXPECT_FLOAT_EQ(slot->BombValue(), 0);
  EXPECT_EQ(f.panel->TutorActionGetBombCell(), slot->gameObject());
  f.panel->ResetBombs();
  EXPECT_FALSE(slot->IsBomb());
  EXPECT_FALSE(slot->bombContainer->ActiveSelf());
  EXPECT_FLOAT_EQ(slot->BombValue(), 1);
}

TEST(ItemsPanel, BombCountdownDrivesTheBar) {
  PanelFixture f(5);
  f.Init("bomb", 0, 0, 1, 0);
  f.panel->SetImages(f.mgr->ActiveItemsAtStartArray(), false);
  auto* bomb = f.mgr->BombItem();
  ASSERT_NE(bomb, nullptr);
  // What the level controller does with the countdown's events.
  f.mgr->OnItemCloseWordProgressEvent.Add(&f, [&](korvix::HOGameHiddenItem* it, float p) {
    f.panel->GetItemPreview(it->itemName)->UpdateBombProgress(p);
  });
  f.Start();
  f.t.Seconds(0.5);
  auto* slot = f.panel->GetItemPreview(bomb->itemName);
  EXPECT_TRUE(slot->IsBomb());
  EXPECT_NEAR(slot->BombValue(), 0.5f, 0.11f);
}

TEST(ItemsPanel, ResumedLevelHidesSlotsOfEarlierFindsAtOnce) {
  PanelFixture f(5);
  auto& p = f.services->prefs();
  p.SetString(korvix::HOGameSceneManager::KEY_ITEM_NAMES_ON_START, "rake,wateringcan,glove,pot");
  p.SetString(korvix::HOGameSceneManager::KEY_ACTIVE_ITEM_NAMES, "wateringcan,pot");
  p.SetString(korvix::HOGameSceneManager::KEY_ACTIVE_ITEM_INDEXES, "1,3");
  f.Init("standart", 0, 0, 0, -1, true);
  f.panel->SetImages(f.mgr->ActiveItemsAtStartArray(), false);
  EXPECT_EQ(f.Status(), (std::vector<std::string>{F, "wateringcan", F, "pot", F, F, F, F, F, F}));
  EXPECT_FALSE(f.panel->Slot(0)->IsAnimating());  // no fade for the earlier finds
}

TEST(ItemsPanel, NamesOfAnEarlierLevelAreForgotten) {
  PanelFixture f(5);
  f.Fill();
  f.Step(30);
  // The next level has fewer items; the old slot 3 still shows its picture when it pops in,
  // but its old name is not a wanted item any more.
  std::vector<korvix::HOGameHiddenItem*> two{f.Item("pot"), f.Item("glove")};
  f.panel->SetImages(two, false);
  EXPECT_EQ(f.panel->GetItemPreview("rake"), nullptr);
  EXPECT_NE(f.panel->GetItemPreview("pot"), nullptr);
}

TEST(ItemsPanel, WinningPopInShowsTheLevelsSlotsInColourInsideTheirCellsThenCallsBack) {
  PanelFixture f(5);
  f.Init("standart", 0, 0);
  f.panel->SetImages(f.mgr->ActiveItemsAtStartArray(), true);  // drawn as silhouettes
  EXPECT_EQ(f.panel->Slot(0)->img->material.kind, platform::Material::Silhouette);
  f.Step(30);
  // Four items in ten slots: the six empty cells look like recesses of the strip, not boxes
  // waiting for a picture.
  for (size_t i = 0; i < 10; ++i) {
    auto* s = f.panel->Slot(i);
    EXPECT_EQ(s->HoldsItem(), i < 4) << i;
    EXPECT_EQ(s->cell->color, i < 4 ? s->cellColor : s->emptyCellColor) << i;
  }
  const auto* strip = f.panel->gameObject()->GetComponent<platform::RectTransform>();
  int done = 0;
  f.panel->ShowFinishAnim([&] { ++done; });
  // Only the four slots of this level pop in, 0.1 s apart, each 0.3 s; no slot grows out of
  // the panel on the way (nor over what lies above it).
  for (int frame = 0; frame < 36 && done == 0; ++frame) {
    f.Step(1);
    for (size_t i = 0; i < 10; ++i) {
      auto* s = f.panel->Slot(i);
      if (!s->IsShown()) continue;
      const platform::Rect r = s->gameObject()->GetComponent<platform::RectTransform>()->ScreenRect();
      const platform::Rect p = strip->ScreenRect();
      EXPECT_GE(r.x, p.x - 0.5f) << "slot " << i << " frame " << frame;
      EXPECT_LE(r.xMax(), p.xMax() + 0.5f) << "slot " << i << " frame " << frame;
      EXPECT_GE(r.y, p.y - 0.5f) << "slot " << i << " frame " << frame;
      EXPECT_LE(r.yMax(), p.yMax() + 0.5f) << "slot " << i << " frame " << frame;
    }
  }
  EXPECT_EQ(done, 1);
  for (size_t i = 0; i < 10; ++i) {
    auto* s = f.panel->Slot(i);
    EXPECT_EQ(s->IsShown(), i < 4) << i;
    if (i >= 4) continue;
    EXPECT_EQ(s->img->material, platform::SpriteMaterial::Plain()) << i;
    EXPECT_NEAR(s->gameObject()->LocalScale().x, 1.f, 1e-3) << i;
    EXPECT_NEAR(s->img->color.a, 1.f, 1e-3) << i;
  }
  f.Step(30);
  EXPECT_EQ(done, 1);
  // The scene goes: the slots let go of its pictures.
  f.panel->ForgetPictures();
  for (size_t i = 0; i < 10; ++i) {
    EXPECT_FALSE(f.panel->Slot(i)->IsShown()) << i;
    EXPECT_EQ(f.panel->Slot(i)->img->sprite, nullptr) << i;
  }
}
