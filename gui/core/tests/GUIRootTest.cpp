// The GUI root: class registry, the "GUI" service and its notifications, the frame and
// input attachments, input translation, keyboard focus, Tab, spatial focus and updates.
#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <memory>

#include "framework/RenderFrame.h"
#include "interfaces/XInputDevice.h"
#include "testsupport/GUIRootTestSupport.h"
#include "testsupport/GUITestSupport.h"
#include "testsupport/LogCapture.h"
#include "testsupport/NullInput.h"

using namespace GUIRootTest;
using GUITest::Probe;
using Trevane::tInputEvent;

namespace {

// The fixture supplies Root(), the root under test, which the tests fill with components made by
// plain new and handed over with Add. Input goes in either through a fake device's queue or
// straight through ProcessInputEvent.
class GUIRootTest : public RootFixture {};

// The input plug-in's side: records go out through its producer; Shift is settable.
class FakeInput : public TestSupport::NullInput {
 public:
  bool IsShiftDown() override { return Shift; }
  void AddListener(IEventListener<tInputEvent>* l) override { Producer.AddListener(l); }
  void RemoveListener(IEventListener<tInputEvent>* l) override { Producer.RemoveListener(l); }
  void RemoveAllListeners() override { Producer.RemoveAllListeners(); }
  void PostEvent(const tInputEvent& e) override { Producer.PostEvent(e); }
  bool SendEvent(const tInputEvent& e) override { return Producer.SendEvent(e); }
  void ProcessQueuedEvents() override { Producer.ProcessQueuedEvents(); }
  void Update(float) override {}

  EventProducer<tInputEvent> Producer;
  bool Shift = false;
};

// Registered as "Input" while it lives.
struct AttachedInput {
  AttachedInput() { Zor::Service::Environment::Instance()->SetService("Input", static_cast<Zor::IService*>(&device)); }
  ~AttachedInput() { Zor::Service::Environment::Instance()->RemoveService("Input"); }
  FakeInput device;
};

// The vertical coordinate comes before the horizontal one for mouse records: Record(IET_MOUSE,
// 150, 120, 0) means x = 120, y = 150. For key records the same first slot carries the key code.
tInputEvent Record(int32_t type, int16_t keyOrY, int16_t x, int32_t value) {
  return tInputEvent(type, keyOrY, x, value);
}

// The 20 x 20 default puts the centre at (x + 10, y + 10), which the arithmetic of the spatial
// tests builds on. The caller hands the probe to a container with Add and does not delete it.
Probe* TabStop(int id, int x, int y, int w = 20, int h = 20) {
  auto* p = new Probe(id, x, y, w, h);
  p->ModifyFlags(CFT_TAB_STOP, 0);
  return p;
}

// The two factories differ only in the ID they give, so the ID of a created component tells which
// registration was used.
ICloneAble* MakeFirst() { return new GUIComponent(1); }
ICloneAble* MakeSecond() { return new GUIComponent(2); }

}  // namespace

// --- registry and service -----------------------------------------------------------------

TEST_F(GUIRootTest, ClassRegistryMakesNamedComponents) {
  EXPECT_TRUE(Root()->IsRegistered("GUI.Component"));
  EXPECT_TRUE(Root()->IsRegistered("Screen"));
  EXPECT_EQ(Root()->Create("NoSuchClass"), nullptr);
  Root()->Register("Test.Twice", &MakeFirst);
  // A second registration under the same name replaces the first, so Create yields the component
  // with ID 2. Create also gives it the registered name, which neither factory sets.
  Root()->Register("Test.Twice", &MakeSecond);
  // The caller owns what Create returns. It was never added to the root, so the unique_ptr is what
  // frees it.
  std::unique_ptr<ICloneAble> made(Root()->Create("Test.Twice"));
  auto* c = dynamic_cast<GUIComponent*>(made.get());
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->GetID(), 2);
  EXPECT_EQ(c->GetName(), "Test.Twice");
}

TEST_F(GUIRootTest, RegisteredAsTheGUIServiceThroughItsServicePart) {
  Zor::IService* service = Zor::Service::Environment::Instance()->GetService("GUI");
  EXPECT_EQ(service, static_cast<Zor::IService*>(Root()));
  // A class with several bases can have them at different addresses, and comparing typed pointers
  // lets the compiler adjust them silently. Going through void* compares the raw addresses, so the
  // registry must hold the pointer of the root's service part itself.
  EXPECT_EQ(static_cast<void*>(service), static_cast<void*>(static_cast<Zor::Service::Service*>(Root())));
  EXPECT_EQ(Root()->GetEnvironment(), Zor::Service::Environment::Instance());
}

TEST_F(GUIRootTest, AssetNotificationsSetAndClearTheDefaultFont) {
  FakeAssetLoader assets;
  FixedFont font;
  assets.AddFont("GUI.Default", &font);
  EXPECT_TRUE(assets.NotifyService("GUI", "AssetsLoaded"));
  EXPECT_EQ(Root()->GetDefaultFont(), &font);
  // A component made now takes it.
  GUIComponent c;
  // The font is taken at construction: c has no parent and was never added to the tree, yet it
  // already has the root's default.
  EXPECT_EQ(c.GetFont(), &font);

  TestSupport::LogCapture log;
  // A notification without a loader still counts as handled and returns true. It logs a message
  // and leaves the current font alone, whereas an unknown notification name returns false.
  EXPECT_TRUE(Root()->OnNotify("AssetLoader.AssetsLoaded", nullptr));
  EXPECT_TRUE(log.Contains("CAbstractComponentDisplayer No AssetLoader found"));
  EXPECT_EQ(Root()->GetDefaultFont(), &font);
  EXPECT_FALSE(Root()->OnNotify("AssetLoader.Whatever", &assets));

  // The renderer deleted its fonts and sections: neither the root nor any component in
  // the tree keeps a pointer to them.
  XTexture skin;
  skin.Width = skin.Height = 16;
  const XTextureSection piece = Section(&skin, 0, 0, 3, 3);
  Root()->SetDefaultEdgeSection(0, piece);
  Root()->SetDefaultCustomSection(10, piece);
  auto* panel = new GUIComponent(0, 0, 50, 50, 1);
  auto* inner = new GUIComponent(0, 0, 20, 20, 2);
  Root()->Add(panel);
  panel->Add(inner);
  inner->ModifyEdge(EDGE_RAISED, 0);
  // A section the component holds itself, next to the ones it takes from the root's defaults.
  // Unloading has to drop both kinds, since both can point into textures that are gone.
  inner->SetSection(16, piece);
  ASSERT_EQ(inner->GetFont(), &font);
  ASSERT_EQ(inner->GetEdgeSection(0).Texture, &skin);
  // Only section 0 has a picture at this point, so the 3 pixel inset applies at the left and top
  // while right and bottom stay at 20. Once all eight sections are set, further down, the same
  // component gives 3 to 17 on both axes.
  ASSERT_EQ(inner->GetClientArea(), (GUI::tRect{3, 3, 20, 20}));
  EXPECT_TRUE(assets.NotifyService("GUI", "AssetsUnloaded"));
  EXPECT_EQ(Root()->GetDefaultFont(), nullptr);
  EXPECT_TRUE(Root()->GetDefaultEdgeSections().empty());
  EXPECT_TRUE(Root()->GetDefaultCustomSections().empty());
  for (GUIComponent* k : {panel, inner}) {
    EXPECT_EQ(k->GetFont(), nullptr);
    // Every slot is checked, not just the ones set above, because one stale texture pointer would
    // be enough to draw from deleted memory.
    for (int i = 0; i < GUIComponent::kSectionCount; ++i) EXPECT_EQ(k->GetEdgeSection(i).Texture, nullptr);
    EXPECT_TRUE(k->GetCustomSections().empty());
  }
  // Without a skin the raised edge is 2 pixels wide again.
  EXPECT_EQ(inner->GetClientArea(), (GUI::tRect{2, 2, 18, 18}));

  // A new renderer built its assets (a console "SwitchRenderer"): the font and the skin the
  // application sets again reach the components that lost them; a section a component
  // holds of its own stays.
  FixedFont newFont;
  assets.AddFont("GUI.Default", &newFont);
  XTexture newSkin;
  newSkin.Width = newSkin.Height = 16;
  const XTextureSection own = Section(&newSkin, 8, 8, 4, 4);
  // Set before the defaults return, and with X = 8 where the new defaults have X = 0. The later
  // check on X therefore shows whether the default for slot 1 overwrote it.
  panel->SetSection(1, own);
  EXPECT_TRUE(assets.NotifyService("GUI", "AssetsLoaded"));
  // The panel and its child are already in the tree, so each call has to reach existing components
  // as well as the root's own table. Slots emptied by the unload are filled, and slots in use are
  // left alone.
  for (int i = 0; i < 8; ++i) Root()->SetDefaultEdgeSection(i, Section(&newSkin, 0, 0, 3, 3));
  Root()->SetDefaultCustomSection(10, piece);
  for (GUIComponent* k : {panel, inner}) {
    EXPECT_EQ(k->GetFont(), &newFont);
    EXPECT_EQ(k->GetEdgeSection(0).Texture, &newSkin);
    EXPECT_EQ(k->GetEdgeSection(7).Width, 3);
    EXPECT_EQ(k->GetCustomSection(10).Texture, &skin);
  }
  EXPECT_EQ(panel->GetEdgeSection(1).X, 8);
  EXPECT_EQ(inner->GetClientArea(), (GUI::tRect{3, 3, 17, 17}));
  Root()->DeleteAll(false);

  // Without a "GUI.Default" font the default stays.
  FakeAssetLoader empty;
  Root()->SetDefaultFont(&font);
  // The loader is valid but has no such font. The notification is still handled, and the missing
  // font must not replace the current default with null.
  EXPECT_TRUE(Root()->OnNotify("AssetLoader.AssetsLoaded", &empty));
  EXPECT_EQ(Root()->GetDefaultFont(), &font);
}

TEST_F(GUIRootTest, FollowsTheWindowFrameWhileItIsRegistered) {
  auto* probe = new Probe(1);
  Root()->Add(probe);
  {
    Zor::RenderFrame frame;
    // Registering the frame is what connects the root to it; nothing else in the test links the
    // two.
    Zor::Service::Environment::Instance()->SetService("WindowFrame", frame.ServicePart());
    frame.Send(1, 640, 480, 0);
    EXPECT_EQ(Root()->GetClientArea(), (GUI::tRect{0, 0, 640, 480}));
    // The broadcast carries the new size in Position, x as the width and y as the height.
    const GUI::ComponentEvent* resized = probe->Last(CET_SCREEN_RESIZED);
    ASSERT_NE(resized, nullptr);
    EXPECT_EQ(resized->Position, (GUI::tPoint{640, 480}));
    // Other types and empty sizes are ignored.
    frame.Send(3, 100, 100, 0);
    // One zero dimension is enough for the size to be ignored; the height of 100 is not applied on
    // its own.
    frame.Send(1, 0, 100, 0);
    EXPECT_EQ(Root()->GetClientArea(), (GUI::tRect{0, 0, 640, 480}));
    // The frame is still alive here and goes on sending, so the unchanged size shows that the root
    // detached when the service was removed. It also happens before the frame is destroyed at the
    // end of the block.
    Zor::Service::Environment::Instance()->RemoveService("WindowFrame");
    frame.Send(1, 320, 200, 0);
    EXPECT_EQ(Root()->GetClientArea(), (GUI::tRect{0, 0, 640, 480}));
  }
}

TEST_F(GUIRootTest, BroadcastReachesEveryComponentDepthFirst) {
  std::vector<std::string> order;
  auto* a = new Probe(1, 0, 0, 10, 10, "a");
  auto* a1 = new Probe(2, 0, 0, 10, 10, "a1");
  auto* b = new Probe(3, 0, 0, 10, 10, "b");
  for (Probe* p : {a, a1, b})
    p->onEvent = [&order, p](const GUI::ComponentEvent& e) {
      if (e.Type == CET_SCREEN_RESIZED) order.push_back(p->name);
    };
  Root()->Add(a);
  a->Add(a1);
  Root()->Add(b);
  Root()->Resize(1024, 768);
  // A parent comes before its children, and a whole subtree is finished before the next sibling:
  // a1 is reported before b although both were added after a.
  EXPECT_EQ(order, (std::vector<std::string>{"a", "a1", "b"}));
}

// --- input records --------------------------------------------------------------------

TEST_F(GUIRootTest, InputRecordsBecomeComponentEvents) {
  AttachedInput input;
  EXPECT_EQ(Root()->GetInputDevice(), &input.device);
  auto* target = new Probe(1, 100, 100, 200, 200);
  Root()->Add(target);
  // Key and character records go to the focus, while mouse records go by position. The target
  // needs both the focus and a place under (120, 150) to receive every case.
  target->Focus();

  // The expected (19, 49) is (120, 150) less the target's corner at (100, 100) and one more pixel,
  // because its client area begins one pixel inside its window. For characters only the low 16
  // bits of the value become the key, so 0x10041 gives 0x41, and Param stays 0.
  struct Case {
    tInputEvent record;
    uint32_t type;
    GUI::tPoint position;  // in the target's client coordinates
    intptr_t param;
    uint16_t key;
  } cases[] = {
      {Record(Trevane::IET_MOUSE, 150, 120, 0), CET_MOUSE_MOVE, {19, 49}, 0, 0},
      {Record(Trevane::IET_WHEEL_UP, 150, 120, 0), CET_MOUSE_WHEEL, {19, 49}, -1, 0},
      {Record(Trevane::IET_WHEEL_DOWN, 150, 120, 0), CET_MOUSE_WHEEL, {19, 49}, 1, 0},
      {Record(Trevane::IET_CHAR, 0, 0, 0x10041), CET_CHAR, {0, 0}, 0, 0x41},
      {Record(Trevane::IET_KEY_DOWN, 30, 0, 3), CET_KEY_DOWN, {0, 0}, 3, 30},
      {Record(Trevane::IET_KEY_UP, 30, 0, 2), CET_KEY_UP, {0, 0}, 2, 30},
  };
  for (const Case& c : cases) {
    // Last looks through everything received so far, so without clearing an event from an earlier
    // case could satisfy this one.
    target->received.clear();
    input.device.PostEvent(c.record);
    input.device.ProcessQueuedEvents();
    const GUI::ComponentEvent* e = target->Last(c.type);
    ASSERT_NE(e, nullptr) << c.type;
    EXPECT_EQ(e->Position, c.position) << c.type;
    EXPECT_EQ(e->Param, c.param) << c.type;
    EXPECT_EQ(e->Key, c.key) << c.type;
  }
  // Other record types are consumed without effect.
  target->received.clear();
  EXPECT_TRUE(Root()->ProcessInputEvent(Record(5, 0, 0, 0)));
  EXPECT_TRUE(target->received.empty());
}

// An 800 x 600 layout shown as a 667 x 500 picture between bars in a 1200 x 500 target:
// GUI points map into the picture's rectangle and target points (the mouse) back out of
// it, a point in a bar outside the GUI's area; the root keeps the layout's size.
TEST_F(GUIRootTest, APictureBetweenBarsMapsBothWaysThroughItsRectangle) {
  // The root keeps the layout size only because the virtual size is set. Resize then reports the
  // whole 1200 x 500 target, and the client area stays 800 x 600.
  Root()->SetVirtualSize(800, 600);
  Root()->SetTargetSize(667, 500);
  Root()->SetTargetOrigin(266, 0);
  Root()->Resize(1200, 500);
  EXPECT_EQ(Root()->GetClientArea().right - Root()->GetClientArea().left, 800);
  EXPECT_EQ(Root()->GetClientArea().bottom - Root()->GetClientArea().top, 600);
  EXPECT_EQ(Root()->GetPictureRect(), (GUI::tRect{266, 0, 933, 500}));
  // The picture's right edge is 266 + 667 = 933. Fractions are dropped on the way out: x = 400
  // gives 400 * 667 / 800 = 333.5, so 266 + 333 = 599.
  struct Pair {
    GUI::tPoint gui, target;
  } out[] = {{{0, 0}, {266, 0}}, {{800, 600}, {933, 500}}, {{400, 300}, {599, 250}}};
  for (const Pair& p : out) {
    GUI::tPoint t;
    EXPECT_EQ(Root()->VirtualToScreen(t, p.gui), p.target) << p.gui.x << ", " << p.gui.y;
  }
  // The way back rounds down, not toward zero, which matters in the left bar. Target x = 265 is
  // one pixel left of the picture, -1 * 800 / 667 = -1.2, and becomes -2. Rounding toward zero
  // would put points just outside closer to the picture than they are.
  const Pair back[] = {{{0, 0}, {266, 0}}, {{800, 600}, {933, 500}}, {{-2, 12}, {265, 10}},
                       {{-320, 0}, {0, 0}}, {{1120, 0}, {1200, 0}}};
  for (const Pair& p : back) {
    GUI::tPoint v;
    EXPECT_EQ(Root()->ScreenToVirtual(v, p.target), p.gui) << p.target.x << ", " << p.target.y;
  }
  int32_t x = 100, y = 60, w = 200, h = 120;
  // The edges are mapped and the size is their difference. Left 100 becomes 83 and right 300
  // becomes 250, so the width is 167; scaling the width of 200 by itself would give 166 and could
  // open a gap between neighbours.
  Root()->VirtualToScreenRect(x, y, w, h);
  EXPECT_EQ(x, 266 + 83);
  EXPECT_EQ(y, 50);
  EXPECT_EQ(x + w, 266 + 250);
  EXPECT_EQ(y + h, 150);

  // The mouse over the picture reaches the component laid out there.
  AttachedInput input;
  auto* target = new Probe(1, 100, 100, 200, 200);
  Root()->Add(target);
  target->Focus();
  // Here x = 391 and y = 100. (391 - 266) * 800 / 667 = 149.9 is cut to 149, and 100 * 600 / 500 =
  // 120. Less the target's corner and its one pixel border this gives (48, 19).
  input.device.PostEvent(Record(Trevane::IET_MOUSE, 100, 391, 0));
  input.device.ProcessQueuedEvents();
  const GUI::ComponentEvent* e = target->Last(CET_MOUSE_MOVE);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->Position, (GUI::tPoint{48, 19}));
}

TEST_F(GUIRootTest, EachQueueWalkTakesOneRecord) {
  AttachedInput input;
  auto* target = new Probe(1, 0, 0, 800, 600);
  Root()->Add(target);
  // The three records differ in x, from 10 to 12, and all lie over the target, so each one that is
  // taken adds exactly one move event.
  for (int i = 0; i < 3; ++i) input.device.PostEvent(Record(Trevane::IET_MOUSE, 10, static_cast<int16_t>(10 + i), 0));
  input.device.ProcessQueuedEvents();
  EXPECT_EQ(target->CountOf(CET_MOUSE_MOVE), 1u);
  input.device.ProcessQueuedEvents();
  input.device.ProcessQueuedEvents();
  EXPECT_EQ(target->CountOf(CET_MOUSE_MOVE), 3u);
}

// The queue the root's input part keeps, seen from inside.
class PeekQueue : public EventListener<tInputEvent> {
 public:
  bool ProcessEvent(const tInputEvent&) override { return true; }
  // The queue is a member that only a derived class can reach, so this accessor is the test's way
  // to inspect the stored copies.
  const std::deque<tInputEvent>& Queue() const { return m_Queue; }
};

TEST_F(GUIRootTest, QueuedRecordsCopyExactlyTheirPayload) {
  // The plug-in's payload ends right before a page that may not be read: a copy that takes
  // one byte more than DataLength faults here.
  SYSTEM_INFO info;
  GetSystemInfo(&info);
  auto* pages = static_cast<uint8_t*>(
      VirtualAlloc(nullptr, 2 * info.dwPageSize, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
  ASSERT_NE(pages, nullptr);
  DWORD old = 0;
  ASSERT_TRUE(VirtualProtect(pages + info.dwPageSize, info.dwPageSize, PAGE_NOACCESS, &old));
  // The three bytes end exactly at the page boundary, so byte payload[3] is already on the page
  // without access.
  uint8_t* payload = pages + info.dwPageSize - 3;
  std::memcpy(payload, "abc", 3);

  tInputEvent source(Trevane::IET_CHAR, 0, 0, 'x');
  source.Data = payload;
  source.DataLength = 3;
  PeekQueue queue;
  queue.QueueEvent(source);
  // The cast selects the root's listener interface for input records. The root now holds its own
  // copy of the record, separate from the one in the local queue.
  static_cast<IEventListener<tInputEvent>*>(Root())->QueueEvent(source);
  source.Data = nullptr;  // the plug-in's buffer, not the record's to free
  source.DataLength = 0;
  // MEM_RELEASE requires a size of 0 and frees the whole reservation. Doing it before the copies
  // are read means that a copy still pointing at the source buffer would fault below.
  VirtualFree(pages, 0, MEM_RELEASE);

  const tInputEvent& copy = queue.Queue().back();
  ASSERT_NE(copy.Data, nullptr);
  EXPECT_EQ(copy.DataLength, 3u);
  EXPECT_EQ(std::memcmp(copy.Data, "abc", 4), 0);  // with its own terminating zero

  // A length without data copies nothing.
  tInputEvent noData(Trevane::IET_CHAR, 0, 0, 'y');
  // The length alone promises seven bytes that do not exist. The copy must reset it to 0, or a
  // reader that trusts DataLength would go through a null pointer.
  noData.DataLength = 7;
  queue.QueueEvent(noData);
  EXPECT_EQ(queue.Queue().back().Data, nullptr);
  EXPECT_EQ(queue.Queue().back().DataLength, 0u);
  static_cast<IEventListener<tInputEvent>*>(Root())->QueueEvent(noData);

  // The root works its own copies off, one a walk.
  auto* target = new Probe(1);
  Root()->Add(target);
  target->Focus();
  // Both records were queued before the target existed. They are routed when they are taken from
  // the queue, so they go to whatever has the focus by then.
  Root()->EventListener<tInputEvent>::ProcessQueuedEvents();
  EXPECT_EQ(target->CountOf(CET_CHAR), 1u);
  Root()->EventListener<tInputEvent>::ProcessQueuedEvents();
  EXPECT_EQ(target->CountOf(CET_CHAR), 2u);
}

TEST_F(GUIRootTest, APressAndAMoveInOneRecordPressFirst) {
  auto* target = new Probe(1, 0, 0, 800, 600);
  Root()->Add(target);
  // The value is the set of buttons held, and presses and releases come from comparing it with the
  // previous record. From none to left and right gives two downs, from both to right alone gives a
  // left up, and from right to none a right up. Each record ends with its move.
  Root()->ProcessInputEvent(Record(Trevane::IET_MOUSE, 5, 6, Trevane::IEB_LEFT | Trevane::IEB_RIGHT));
  Root()->ProcessInputEvent(Record(Trevane::IET_MOUSE, 5, 7, Trevane::IEB_RIGHT));
  Root()->ProcessInputEvent(Record(Trevane::IET_MOUSE, 5, 8, 0));
  std::vector<uint32_t> mouse;
  for (uint32_t t : target->Types())
    if (t >= CET_MOUSE_MOVE && t <= CET_RBUTTON_UP && t != CET_NC_MOUSE_MOVE) mouse.push_back(t);
  EXPECT_EQ(mouse, (std::vector<uint32_t>{CET_LBUTTON_DOWN, CET_RBUTTON_DOWN, CET_MOUSE_MOVE, CET_LBUTTON_UP,
                                          CET_MOUSE_MOVE, CET_RBUTTON_UP, CET_MOUSE_MOVE}));
  EXPECT_EQ(Root()->GetLastButtons(), 0u);
}

TEST_F(GUIRootTest, CaptureAndModalSteerTheMouseRecords) {
  auto* left = new Probe(1, 0, 0, 100, 100);
  auto* right = new Probe(2, 200, 0, 100, 100);
  Root()->Add(left);
  Root()->Add(right);
  right->received.clear();
  // The capture takes every mouse record in its window coordinates, wherever the mouse is.
  Root()->SetCapture(left);
  // The point (250, 10) lies over right, which spans x from 200 to 300, so without the capture
  // right would get it. Position is (250, 10) because left starts at the origin and window
  // coordinates do not subtract a border.
  Root()->ProcessInputEvent(Record(Trevane::IET_MOUSE, 10, 250, Trevane::IEB_LEFT));
  EXPECT_EQ(right->received.size(), 0u);
  const GUI::ComponentEvent* down = left->Last(CET_LBUTTON_DOWN);
  ASSERT_NE(down, nullptr);
  EXPECT_EQ(down->Position, (GUI::tPoint{250, 10}));
  EXPECT_NE(left->Last(CET_MOUSE_MOVE), nullptr);
  // The button goes up while left still has the capture. The root remembers the held buttons, so
  // releasing the capture first would leave a pending button up for the next record.
  Root()->ProcessInputEvent(Record(Trevane::IET_MOUSE, 10, 250, 0));
  Root()->ReleaseCapture();

  // A modal component keeps the mouse away from unrelated ones; keys still go to the focus.
  left->received.clear();
  right->received.clear();
  Root()->SetModal(right);
  right->ModifyFlags(CFT_TAB_STOP, 0);
  right->Focus();
  // Over left, which is unrelated to the modal component, so the move is dropped. The next record
  // at x = 210 is over the modal component itself and arrives.
  Root()->ProcessInputEvent(Record(Trevane::IET_MOUSE, 10, 10, 0));
  EXPECT_EQ(left->CountOf(CET_MOUSE_MOVE), 0u);
  Root()->ProcessInputEvent(Record(Trevane::IET_MOUSE, 10, 210, 0));
  EXPECT_EQ(right->CountOf(CET_MOUSE_MOVE), 1u);
  Root()->ProcessInputEvent(Record(Trevane::IET_KEY_DOWN, 30, 0, 0));
  EXPECT_EQ(right->CountOf(CET_KEY_DOWN), 1u);
  Root()->SetModal(nullptr);
}

TEST_F(GUIRootTest, DisabledInputSwallowsEverythingButStillAnswers) {
  auto* target = new Probe(1, 0, 0, 800, 600);
  Root()->Add(target);
  target->Focus();
  target->received.clear();
  Root()->EnableInput(false);
  // True means that the record was consumed. The caller sees no difference between disabled and
  // enabled input, and only the target shows that nothing was passed on.
  EXPECT_TRUE(Root()->ProcessInputEvent(Record(Trevane::IET_MOUSE, 5, 5, 1)));
  EXPECT_TRUE(Root()->ProcessInputEvent(Record(Trevane::IET_KEY_DOWN, 30, 0, 0)));
  EXPECT_TRUE(target->received.empty());
}

// --- focus ----------------------------------------------------------------------------

TEST_F(GUIRootTest, TabWalksTheFocusedComponentsParentAndWraps) {
  AttachedInput input;
  auto* panel = new Probe(10, 0, 0, 400, 400);
  auto* a = TabStop(1, 0, 0);
  auto* b = TabStop(2, 30, 0);
  auto* c = TabStop(3, 60, 0);
  auto* outside = TabStop(4, 500, 0);
  Root()->Add(panel);
  Root()->Add(outside);
  panel->Add(a);
  panel->Add(b);
  panel->Add(c);
  a->Focus();
  // Key code 15 is the one the root treats as Tab. The walk stays among the children of the
  // focused component's parent, so outside, a child of the root, is never a candidate.
  auto tab = [&] { Root()->ProcessInputEvent(Record(Trevane::IET_KEY_DOWN, 15, 0, 0)); };
  tab();
  EXPECT_EQ(Root()->GetFocus(), b);
  tab();
  tab();
  EXPECT_EQ(Root()->GetFocus(), a);  // wrapped inside the panel
  // The direction comes from asking the attached device whether Shift is down, not from the
  // record. Going back from a, the first stop, wraps to c, the last.
  input.device.Shift = true;
  tab();
  EXPECT_EQ(Root()->GetFocus(), c);
  // A Tab that moved the focus is not passed to anybody.
  EXPECT_EQ(a->CountOf(CET_KEY_DOWN), 0u);
}

TEST_F(GUIRootTest, TabWithoutAnotherStopGoesToTheFocus) {
  auto* panel = new Probe(10, 0, 0, 400, 400);
  auto* only = TabStop(1, 0, 0);
  auto* disabled = TabStop(2, 30, 0);
  Root()->Add(panel);
  panel->Add(only);
  panel->Add(disabled);
  // The walk skips disabled stops, so it comes round to the component it started from. As the
  // focus did not move, the Tab is delivered as an ordinary key.
  disabled->Enable(false);
  only->Focus();
  Root()->ProcessInputEvent(Record(Trevane::IET_KEY_DOWN, 15, 0, 0));
  EXPECT_EQ(Root()->GetFocus(), only);
  const GUI::ComponentEvent* key = only->Last(CET_KEY_DOWN);
  ASSERT_NE(key, nullptr);
  EXPECT_EQ(key->Key, 15);
}

TEST_F(GUIRootTest, KeysOfADisabledFocusAreSwallowed) {
  auto* f = TabStop(1, 0, 0);
  auto* other = new Probe(2, 100, 100);
  Root()->Add(f);
  Root()->Add(other);
  f->Focus();
  f->Enable(false);
  f->received.clear();
  GUITest::OutputLog log;
  Root()->AddListener(&log);
  // This goes to the component event entry directly, past the translation of input records. The
  // lambda is called on the spot to build an event whose key is set after construction. True is
  // returned although neither the focus nor the listeners hear of the key.
  EXPECT_TRUE(Root()->ProcessEvent([] {
    GUI::ComponentEvent e(CET_KEY_DOWN);
    e.Key = 30;
    return e;
  }()));
  EXPECT_TRUE(f->received.empty());
  EXPECT_EQ(log.CountOf(OET_KEY_DOWN), 0u);
  // The log is a local object, so it leaves the root's listener list before it goes out of scope.
  Root()->RemoveListener(&log);
}

TEST_F(GUIRootTest, KeysReachTheFocusAndTheRootsListeners) {
  auto* f = TabStop(1, 0, 0);
  Root()->Add(f);
  f->Focus();
  GUITest::OutputLog log;
  Root()->AddListener(&log);
  Root()->ProcessInputEvent(Record(Trevane::IET_KEY_DOWN, 30, 0, 0));
  Root()->ProcessInputEvent(Record(Trevane::IET_CHAR, 0, 0, 'a'));
  EXPECT_EQ(log.CountOf(OET_KEY_DOWN), 1u);
  EXPECT_EQ(log.CountOf(OET_CHAR), 1u);
  // A hidden focus gets no keys.
  f->SetFlagBits(CFT_HIDDEN);
  f->received.clear();
  Root()->ProcessInputEvent(Record(Trevane::IET_KEY_DOWN, 30, 0, 0));
  EXPECT_EQ(f->CountOf(CET_KEY_DOWN), 0u);
  Root()->RemoveListener(&log);
}

TEST_F(GUIRootTest, ArrowCharactersMoveTheFocusArrowKeysDoNot) {
  auto* centre = TabStop(1, 100, 100);
  auto* right = TabStop(2, 200, 110);
  auto* up = TabStop(3, 100, 0);
  auto* left = TabStop(4, 0, 100);
  auto* down = TabStop(5, 100, 200);
  for (Probe* p : {centre, right, up, left, down}) Root()->Add(p);
  centre->Focus();
  // The same code as a key down record must leave the focus alone; the character records below are
  // what move it.
  Root()->ProcessInputEvent(Record(Trevane::IET_KEY_DOWN, ScanCode::Right, 0, 0));
  EXPECT_EQ(Root()->GetFocus(), centre);
  // Each case starts where the previous one ended, so the order matters. Right then Left returns
  // to centre, not to the farther left probe, because the nearest component in the direction wins.
  struct Case {
    uint16_t key;
    Probe* to;
  } cases[] = {{ScanCode::Right, right}, {ScanCode::Left, centre}, {ScanCode::Up, up},
               {ScanCode::Down, centre}, {ScanCode::Down, down},  {ScanCode::Up, centre},
               {ScanCode::Left, left}};
  for (const Case& c : cases) {
    Root()->ProcessInputEvent(Record(Trevane::IET_CHAR, 0, 0, c.key));
    EXPECT_EQ(Root()->GetFocus(), c.to) << c.key;
  }
  // Nothing further left: the focus stays and the character is not handled.
  Root()->ProcessInputEvent(Record(Trevane::IET_CHAR, 0, 0, ScanCode::Left));
  EXPECT_EQ(Root()->GetFocus(), left);
}

TEST_F(GUIRootTest, SpatialMovesSkipUnusableAndOutOfConeComponents) {
  auto* from = TabStop(1, 100, 100);
  // Its centre (140, 110) is straight to the right and only 30 pixels away, so it would win if
  // disabled components were not skipped.
  auto* disabled = TabStop(2, 130, 100);
  auto* panel = new Probe(9, 150, 0, 200, 300);
  auto* inPanel = TabStop(3, 50, 100);      // centre (210, 110), under a disabled panel later
  auto* diagonal = TabStop(4, 200, 220);    // 50 degrees below: outside the cone
  auto* distant = TabStop(5, 600, 100);         // farther than the search reaches
  for (Probe* p : {from, disabled}) Root()->Add(p);
  Root()->Add(panel);
  panel->Add(inPanel);
  Root()->Add(diagonal);
  Root()->Add(distant);
  disabled->Enable(false);
  EXPECT_EQ(Root()->MoveFocusSpatial(Root(), from, ScanCode::Right), inPanel);
  panel->Enable(false);
  // Disabling the panel rules out its child although the child's own flag is unchanged. With no
  // candidate left the search returns the component it started from; null is returned only for a
  // missing or empty container, as below.
  EXPECT_EQ(Root()->MoveFocusSpatial(Root(), from, ScanCode::Right), from);
  EXPECT_EQ(Root()->MoveFocusSpatial(nullptr, from, ScanCode::Right), nullptr);
  GUI::ComponentContainer empty;
  EXPECT_EQ(Root()->MoveFocusSpatial(&empty, from, ScanCode::Right), nullptr);
}

// --- update and removal ---------------------------------------------------------------

TEST_F(GUIRootTest, UpdateRunsEverySubtreeThenDestroysTheDeleted) {
  struct Counter : public Probe {
    using Probe::Probe;
    void Update(float e) override { seen.push_back(e); }
    std::vector<float> seen;
  };
  auto* a = new Counter(1);
  auto* a1 = new Counter(2);
  auto* gone = new Counter(3);
  Root()->Add(a);
  a->Add(a1);
  Root()->Add(gone);
  // The component stays in memory until the next Update, which destroys it. Its recorded values
  // must not be read afterwards, so only the number of children is checked.
  Root()->Delete(gone);
  // 0.25 has an exact binary form, so the recorded times can be compared for equality without a
  // tolerance.
  Root()->Update(0.25f);
  EXPECT_EQ(a->seen, (std::vector<float>{0.25f}));
  EXPECT_EQ(a1->seen, (std::vector<float>{0.25f}));
  EXPECT_EQ(Root()->GetChildren().size(), 1u);
  EXPECT_EQ(Root()->GetElapsed(), 0.25f);
}

TEST_F(GUIRootTest, RemoveComponentDisablesHidesAndDeletes) {
  auto* parent = new Probe(1);
  auto* child = new Probe(7);
  Root()->Add(parent);
  parent->Add(child);
  // The ID is searched through the whole tree: the component with ID 7 is a grandchild of the
  // root. Its flags can still be read because it is only destroyed by the Update at the end.
  Root()->RemoveComponentByID(7);
  EXPECT_TRUE(child->GetFlags() & CFT_DISABLED);
  EXPECT_TRUE(child->GetFlags() & CFT_HIDDEN);
  EXPECT_TRUE(child->GetFlags() & CFT_DELETED);
  Root()->RemoveComponent(parent);
  EXPECT_TRUE(parent->GetFlags() & CFT_DELETED);
  // Neither a null pointer nor an unknown ID has any effect.
  Root()->RemoveComponent(nullptr);
  Root()->RemoveComponentByID(12345);
  Root()->Update(0.0f);
  EXPECT_TRUE(Root()->GetChildren().empty());
}

TEST_F(GUIRootTest, DefaultEdgeSectionsGrowToTheIndex) {
  std::vector<std::unique_ptr<XTexture>> textures;
  XTexture* t = MakeTexture(textures, 32, 32);
  const size_t before = Root()->GetDefaultEdgeSections().size();
  Root()->SetDefaultEdgeSection(5, Section(t, 0, 0, 3, 3));
  // The table may already be longer, so only a minimum is required: index 5 needs six entries.
  // Entries below the index that were not set stay empty, without a texture.
  ASSERT_GE(Root()->GetDefaultEdgeSections().size(), 6u);
  EXPECT_GE(Root()->GetDefaultEdgeSections().size(), before);
  EXPECT_EQ(Root()->GetDefaultEdgeSections()[5].Width, 3);
  EXPECT_EQ(Root()->GetDefaultEdgeSections()[4].Texture, nullptr);
  Root()->SetColor(34, 0x12345678);  // outside the table: ignored
  // Reading outside the table is allowed as well and gives 0.
  EXPECT_EQ(Root()->GetColor(34), 0u);
}
