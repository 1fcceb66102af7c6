// Loading windows from templates, modal loads, destroying through the queue and the
// message loop, on real GTK windows.

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <new>
#include <thread>

#include "platform/files/paths.h"
#include "platform/gui/file_dialogs.h"
#include "support/file_dialog_inspection.h"
#include "support/gui_inspection.h"
#include "support/gui_session.h"
#include "support/wait_for.h"
#include "test_window.h"

namespace {

using gui_test::events;
using gui_test::GuiTest;
using platform::inspection::is_window_sensitive;
using platform::inspection::is_window_visible;
using test_support::drive;
using test_support::wait_for;

TEST_F(GuiTest, CreatedRunsBeforeTheWindowShowsAndControlsSitAtTheirPlaces) {
  platform::WindowTemplate window = gui_test::test_window();
  window.on_created = [] {
    // The handler is given no handle, so it finds its window by name; the window is therefore
    // registered before on_created runs.
    const platform::WindowHandle self = platform::get_window_handle(gui_test::kWindowName);
    events().visible_when_created = is_window_visible(self);
    platform::write_control_property(self, "label", platform::ControlProperty::caption, text::gbk("创建时写入"));
  };
  const platform::WindowHandle handle = platform::load_window(window);
  ASSERT_TRUE(handle);
  // Checked right after load_window with no driving, so on_created ran, and its caption write took
  // effect, before load_window returned.
  EXPECT_FALSE(events().visible_when_created);
  EXPECT_EQ(platform::read_control_property(handle, "label", platform::ControlProperty::caption), text::gbk("创建时写入"));

  drive([&] {
    ASSERT_TRUE(wait_for([&] { return is_window_visible(handle); }));
    const std::vector<std::string> names = platform::inspection::control_names(handle);
    // Every template control appears, one name each.
    ASSERT_EQ(names.size(), window.controls.size());
    for (const platform::ControlTemplate& control : window.controls) {
      SCOPED_TRACE(control.name);
      std::optional<platform::Place> place;
      // Polls until the control sits at its template place; on failure the message shows where it
      // ended up.
      ASSERT_TRUE(wait_for([&] {
        place = platform::inspection::control_place(handle, control.name);
        return place == control.place;
      })) << "at " << (place ? place->left : -1) << "," << (place ? place->top : -1) << " size "
          << (place ? place->width : -1) << "x" << (place ? place->height : -1);
    }
    const std::optional<platform::Place> on_screen = platform::inspection::window_place(handle);
    ASSERT_TRUE(on_screen.has_value());
    EXPECT_EQ(on_screen->left, window.place.left);  // no window manager under the tests moves it
    EXPECT_EQ(on_screen->top, window.place.top);
  });
}

TEST_F(GuiTest, ModalLoadDisablesTheOtherWindowsUntilItIsDestroyedThroughTheQueue) {
  const platform::WindowHandle first = platform::load_window(gui_test::test_window());
  const int clicks_before = events().clicks;
  platform::WindowHandle modal;
  bool load_returned = false;
  drive(
      [&] {
        // The modal load runs in the second step, so its window is found by name once it has been
        // created.
        ASSERT_TRUE(wait_for([&] { return bool(modal = platform::get_window_handle("second_window")); }));
        ASSERT_TRUE(wait_for([&] { return is_window_visible(modal); }));
        // While the modal window is up, the first window is insensitive and takes neither clicks
        // nor menu selections.
        EXPECT_FALSE(is_window_sensitive(first));
        EXPECT_FALSE(platform::inspection::click(first, "button"));  // takes no clicks
        EXPECT_FALSE(platform::inspection::select_menu_item(first, text::gbk("菜单"), text::gbk("项目")));
        EXPECT_TRUE(platform::inspection::click(modal, "button"));   // the modal window does
        ASSERT_TRUE(wait_for([&] { return events().clicks == clicks_before + 1; }));
        // Destroying the modal window lets its modal load return, so the second step can finish.
        platform::destroy_window(modal);
      },
      [&] {
        // Loaded modally, this call returns only after the window has been destroyed, which the
        // flag below records.
        platform::load_window(gui_test::test_window("second_window", {100, 100, 400, 300}), {}, true);
        load_returned = true;
      });
  EXPECT_TRUE(load_returned);
  EXPECT_FALSE(platform::get_window_handle("second_window"));
  // With the modal window gone, the first window is sensitive again and its click brings the count
  // to two past the start.
  EXPECT_TRUE(is_window_sensitive(first));
  EXPECT_TRUE(platform::inspection::click(first, "button"));
  platform::iterate_ui_until([&] { return events().clicks == clicks_before + 2; });
}

TEST_F(GuiTest, MessageLoopEndsWhenTheLastWindowIsDestroyed) {
  const int destroyings_before = events().destroyings;
  const platform::WindowHandle one = platform::load_window(gui_test::test_window());
  const platform::WindowHandle two = platform::load_window(gui_test::test_window("second_window", {120, 120, 400, 300}));
  EXPECT_EQ(platform::get_window_handle(gui_test::kWindowName), one);
  drive([&] {
    platform::destroy_window(one);
    ASSERT_TRUE(wait_for([&] { return !platform::get_window_handle(gui_test::kWindowName); }));
    EXPECT_TRUE(platform::get_window_handle("second_window"));
    platform::destroy_window(two);
  }, platform::run_message_loop);
  EXPECT_FALSE(platform::get_window_handle("second_window"));
  // Each window's about-to-be-destroyed handler ran once.
  EXPECT_EQ(events().destroyings, destroyings_before + 2);
  // Operations on a window that has gone do nothing and read empty.
  platform::write_control_property(one, "label", platform::ControlProperty::caption, "x");
  EXPECT_EQ(platform::read_control_property(one, "label", platform::ControlProperty::caption), "");
  // With no window left, the loop returns at once.
  platform::run_message_loop();  // no window: returns at once
}

TEST_F(GuiTest, AWindowThatIsGoingClosesItsDialogsShowsNoNewOnesAndTakesNoWrites) {
  using platform::ControlProperty;
  // Its about-to-be-destroyed handler takes a while, as a window's may while it finishes
  // what it started; meanwhile its controls are written and a worker asks for a box.
  platform::WindowTemplate window = gui_test::test_window();
  platform::WindowHandle w;
  std::string line_while_going;
  std::string box_while_going;
  std::atomic<bool> late_box_returned{false};
  // The writes and reads happen while the window is going; the values read are checked below to
  // show that the writes were dropped.
  window.on_destroying = [&] {
    platform::write_control_property(w, "line", ControlProperty::text, "while going");
    platform::edit_append_text(w, "box", "while going");
    line_while_going = platform::read_control_property(w, "line", ControlProperty::text);
    box_while_going = platform::read_control_property(w, "box", ControlProperty::text);
    // A thread asks for a box while the window is going; the handler then iterates the UI for up
    // to 5 seconds until message_box returns.
    std::thread([&] {
      platform::message_box(text::gbk("请输入正确的地址"));
      late_box_returned = true;
    }).detach();
    // Bounded, so that a box shown and never answered cannot hold the handler forever.
    platform::iterate_ui_until([&] { return late_box_returned.load(); }, std::chrono::seconds(5));
  };
  w = platform::load_window(window);
  platform::write_control_property(w, "line", ControlProperty::text, "before");

  // Starts as chosen, so the cancelled outcome checked below can only come from the dialog itself.
  platform::FileDialogAnswer answer{platform::FileDialogOutcome::chosen, "not answered"};
  std::atomic<bool> answered{false};
  drive([&] {
    ASSERT_TRUE(wait_for([&] { return is_window_visible(w); }));
    std::thread worker([&] {
      answer = platform::run_file_dialog({.owner = w, .title = "open"});
      answered = true;
    });
    std::vector<platform::inspection::FileChooserView> choosers;
    // Waits until the worker's file chooser is open before destroying the window that owns it.
    ASSERT_TRUE(wait_for([&] { return (choosers = platform::inspection::open_file_choosers()).size() == 1; }));
    platform::destroy_window(w);
    const bool closed_with_the_window = wait_for([&] { return answered.load(); });
    // Otherwise the worker is let go, so that the test can end.
    if (!closed_with_the_window) {
      // Cancels the chooser by hand so that the join below does not wait forever.
      EXPECT_TRUE(platform::inspection::press_file_chooser_button(
          choosers.front().id, platform::inspection::FileChooserButton::cancel));
    }
    worker.join();
    EXPECT_TRUE(closed_with_the_window) << "the dialog stayed after its window had begun to go";
    EXPECT_TRUE(wait_for([&] { return !platform::get_window_handle(gui_test::kWindowName); }));
  });
  // A dialog closed together with its owner reports cancelled.
  EXPECT_EQ(answer.outcome, platform::FileDialogOutcome::cancelled);
  EXPECT_TRUE(late_box_returned) << "a box asked for while every window is going is not shown";
  EXPECT_TRUE(platform::inspection::open_message_boxes().empty());
  // The writes made while the window was going were dropped: the line keeps "before" and the box
  // stays empty.
  EXPECT_EQ(line_while_going, "before");
  EXPECT_EQ(box_while_going, "");
}

TEST_F(GuiTest, MenuItemsAndDoubleClicksReachTheirHandlers) {
  const platform::WindowHandle handle = platform::load_window(gui_test::test_window());
  const int selections_before = events().menu_selections;
  const int double_clicks_before = events().double_clicks;
  drive([&] {
    ASSERT_TRUE(wait_for([&] { return is_window_visible(handle); }));
    // An item that the menu does not have cannot be selected, and a button takes no double clicks.
    EXPECT_FALSE(platform::inspection::select_menu_item(handle, text::gbk("菜单"), text::gbk("没有")));
    EXPECT_TRUE(platform::inspection::select_menu_item(handle, text::gbk("菜单"), text::gbk("项目")));
    EXPECT_TRUE(platform::inspection::double_click(handle, "label"));
    EXPECT_FALSE(platform::inspection::double_click(handle, "button"));
    // Each counter must rise by exactly one, so the refused selection and the button's double
    // click added nothing.
    EXPECT_TRUE(wait_for([&] {
      return events().menu_selections == selections_before + 1 && events().double_clicks == double_clicks_before + 1;
    }));
  });
}

// Handlers that run out of memory: each event ends there, and the window goes on taking
// events and closes as any other.
TEST_F(GuiTest, AHandlerThatThrowsEndsItsEventAndTheWindowCarriesOn) {
  std::atomic<int> reached{0};
  // Counts before throwing, so reached counts every entry into a handler.
  const platform::EventHandler out_of_memory = [&reached] {
    ++reached;
    throw std::bad_alloc();
  };
  platform::WindowTemplate window = gui_test::test_window();
  window.on_created = out_of_memory;
  window.on_destroying = out_of_memory;
  window.menus.at(0).items.at(0).on_selected = out_of_memory;
  for (platform::ControlTemplate& control : window.controls) {
    if (control.kind == platform::ControlKind::button) control.on_clicked = out_of_memory;
    if (control.kind == platform::ControlKind::transparent_label) control.on_double_clicked = out_of_memory;
  }
  const platform::WindowHandle handle = platform::load_window(window);
  ASSERT_TRUE(handle);
  // on_created threw inside load_window, yet a handle came back and the count is 1.
  EXPECT_EQ(reached, 1);
  drive([&] {
    ASSERT_TRUE(wait_for([&] { return is_window_visible(handle); }));
    EXPECT_TRUE(platform::inspection::click(handle, "button"));
    EXPECT_TRUE(platform::inspection::double_click(handle, "label"));
    EXPECT_TRUE(platform::inspection::select_menu_item(handle, text::gbk("菜单"), text::gbk("项目")));
    EXPECT_TRUE(platform::inspection::click(handle, "button"));
    // Four events after creation bring the count to 5, showing that each throw ended only its own
    // event.
    EXPECT_TRUE(wait_for([&] { return reached == 5; }));
    platform::destroy_window(handle);
    EXPECT_TRUE(wait_for([&] { return !platform::get_window_handle(gui_test::kWindowName); }));
  });
  // The about-to-be-destroyed handler makes the sixth entry, and the window closed even though
  // that handler threw.
  EXPECT_EQ(reached, 6);
}

TEST(GuiRuntime, AThreadWhoseRoutineThrowsEndsAlone) {
  // Set as the exception unwinds the routine's frame, which happens only once something
  // catches it: one that nothing catches ends the program without unwinding.
  struct SetWhenUnwound {
    std::shared_ptr<std::atomic<bool>> flag;
    ~SetWhenUnwound() { *flag = true; }
  };
  const auto unwound = std::make_shared<std::atomic<bool>>(false);
  ASSERT_TRUE(platform::start_thread([unwound] {
    const SetWhenUnwound guard{unwound};
    throw std::bad_alloc();
  }));
  // The flag being set shows that the exception was caught and the frame unwound, while the test
  // process kept running.
  EXPECT_TRUE(wait_for([&] { return unwound->load(); }));
}

TEST(GuiRuntime, ExitRoutinesRunOnceEachInTheOrderOfRegistration) {
  // Static, so that the captureless lambdas, which must convert to plain function pointers, can
  // still reach it.
  static std::string order;
  order.clear();
  platform::register_exit_routine([] { order += "a"; });
  platform::register_exit_routine([] { order += "b"; });
  void (*const c)() = [] { order += "c"; };
  platform::register_exit_routine(c);
  // The same function pointer registered a second time adds nothing: the result is "abc", not
  // "abcc".
  platform::register_exit_routine(c);
  platform::run_exit_routines();
  EXPECT_EQ(order, "abc");
  // A second run calls no routine again.
  platform::run_exit_routines();
  EXPECT_EQ(order, "abc");
}

TEST(GuiRuntime, SetUpMadeTheProgramsFolderTheCurrentDirectory) {
  // Both sides come back in the same encoding, so this passes only if set-up made the program's
  // folder the current directory before the tests ran.
  EXPECT_EQ(platform::current_directory(), platform::program_directory());
}

}  // namespace
