#include "platform/browser/engine.h"

#include <string>

#include "platform/browser/webkit_object.h"

namespace platform::webkit {
namespace {

constexpr const char* kAppFolder = "livecap";
constexpr const char* kCookieFile = "cookies.sqlite";

std::string app_folder(const char* base) {
  std::string folder = std::string(base) + "/" + kAppFolder;
  // Private to the user: the folder holds the login cookies of the sites visited.
  g_mkdir_with_parents(folder.c_str(), 0700);
  return folder;
}

ObjectRef<WebKitWebContext> make_context() {
  const std::string data = app_folder(g_get_user_data_dir());
  const std::string cache = app_folder(g_get_user_cache_dir());
  auto manager = ObjectRef<WebKitWebsiteDataManager>::adopt(webkit_website_data_manager_new(
      "base-data-directory", data.c_str(), "base-cache-directory", cache.c_str(), nullptr));
  auto context = ObjectRef<WebKitWebContext>::adopt(webkit_web_context_new_with_website_data_manager(manager.get()));

  // The page processes run in the engine's bubblewrap sandbox, for root as for any user:
  // the pages come from the open web. Where a machine cannot run bubblewrap, the engine's
  // own WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS=1 turns it off.
  webkit_web_context_set_sandbox_enabled(context.get(), TRUE);

  const std::string cookies = data + "/" + kCookieFile;
  webkit_cookie_manager_set_persistent_storage(webkit_website_data_manager_get_cookie_manager(manager.get()),
                                               cookies.c_str(), WEBKIT_COOKIE_PERSISTENT_STORAGE_SQLITE);
  return context;
}

}  // namespace

WebKitWebContext* shared_web_context() {
  static const ObjectRef<WebKitWebContext> context = make_context();
  return context.get();
}

}  // namespace platform::webkit
