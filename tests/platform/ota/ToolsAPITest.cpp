/*
 * Checks that an object declaring just the extended notifier interface also answers for the
 * interfaces that one builds on, and refuses an unrelated one. The callbacks stay empty because
 * the interface lookup is all that is exercised.
 */
#include "ota/ToolsAPI.h"
#include "rtl/TypInfo.h"

#include <gtest/gtest.h>

namespace {
// A notifier that implements the extended IDE notifier on top of the notifier base object.
class TTestNotifier : public TNotifierObject, public virtual IOTAIDENotifier50 {
  QM_CLASS(TTestNotifier, TNotifierObject)
  QM_INTERFACES(IOTAIDENotifier50)
 public:
  void FileNotification(TOTAFileNotification, const String&, bool&) override {}
  void BeforeCompile(const IntfPtr<IOTAProject>&, bool&) override {}
  void AfterCompile(bool) override {}
  void BeforeCompile(const IntfPtr<IOTAProject>&, bool, bool&) override {}
  void AfterCompile(bool, bool) override {}
};
}  // namespace
QM_DEFINE_CLASS(TTestNotifier)

TEST(ToolsAPI, NotifierAnswersItsInterfaceChain) {
  IntfPtr<IOTAIDENotifier50> n(new TTestNotifier);
  EXPECT_TRUE(Supports<IOTAIDENotifier>(n));
  EXPECT_TRUE(Supports<IOTANotifier>(n));
  // The class does not declare this interface, so the query has to fail.
  EXPECT_FALSE(Supports<IOTAWizard>(n));
  EXPECT_EQ(IOTAServices::IID.ToString(), "{577ECE00-59EE-4F21-8190-9FD8A45FE550}");
}
