#pragma once
// Desktop answers for the Java bridge methods the platform bridges call, so that they succeed and do nothing;
// the package reader copies files out of the package zip.
class DesktopJavaDefaults {
 public:
  // Registers the handlers; call it again after engine::JavaBridge::ResetToDefaults, which drops them.
  static void Install();
};
