/*
 * Hands RunGame the command line and four callbacks that forward to the demo builders, so demos
 * are reached only through that table; RunGame's result becomes the exit code.
 */
#include "app/Game.h"
#include "demos/Demo.h"
#include "demos/RescueDemo.h"
#include "demos/SceneDemo.h"
#include "demos/UiDemo.h"
#include "platform/App.h"

int main(int argc, char** argv) {
  seekwell::DemoBuilders demos;
  demos.demo = [](platform::App& app) { seekwell::BuildDemo(app); };
  demos.ui = [](platform::App& app) { korvix::ui::BuildUiDemo(app); };
  demos.scene = [](platform::App& app, const std::string& name) { korvix::BuildSceneDemo(app, name); };
  demos.rescue = [](platform::App& app, const std::string& name) { korvix::ui::BuildRescueDemo(app, name); };
  return seekwell::RunGame(argc, argv, demos);
}
