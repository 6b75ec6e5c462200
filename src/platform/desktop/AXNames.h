#pragma once

// The accessibility vocabulary: names of attributes, roles, subroles, actions and notifications
// exactly as applications hand them over. The desktop, the simulated desktop and the code that
// reads either spell them only through these constants.

namespace tarvello::platform {

namespace AXAttribute {
inline constexpr const char* role = "AXRole";
inline constexpr const char* subrole = "AXSubrole";
inline constexpr const char* roleDescription = "AXRoleDescription";
inline constexpr const char* identifier = "AXIdentifier";
inline constexpr const char* title = "AXTitle";
inline constexpr const char* description = "AXDescription";
inline constexpr const char* help = "AXHelp";
inline constexpr const char* value = "AXValue";
inline constexpr const char* placeholderValue = "AXPlaceholderValue";
inline constexpr const char* url = "AXURL";
inline constexpr const char* statusLabel = "AXStatusLabel";
inline constexpr const char* enabled = "AXEnabled";
inline constexpr const char* focused = "AXFocused";
inline constexpr const char* isEditable = "AXIsEditable";
inline constexpr const char* editableAncestor = "AXEditableAncestor";
inline constexpr const char* selectedTextRange = "AXSelectedTextRange";
inline constexpr const char* position = "AXPosition";
inline constexpr const char* size = "AXSize";
inline constexpr const char* parent = "AXParent";
inline constexpr const char* children = "AXChildren";
inline constexpr const char* window = "AXWindow";
inline constexpr const char* topLevelUIElement = "AXTopLevelUIElement";
inline constexpr const char* verticalScrollBar = "AXVerticalScrollBar";
inline constexpr const char* horizontalScrollBar = "AXHorizontalScrollBar";
// Of an application.
inline constexpr const char* windows = "AXWindows";
inline constexpr const char* focusedWindow = "AXFocusedWindow";
inline constexpr const char* mainWindow = "AXMainWindow";
inline constexpr const char* focusedUIElement = "AXFocusedUIElement";
inline constexpr const char* menuBar = "AXMenuBar";
inline constexpr const char* extrasMenuBar = "AXExtrasMenuBar";
inline constexpr const char* hidden = "AXHidden";
inline constexpr const char* frontmost = "AXFrontmost";
inline constexpr const char* enhancedUserInterface = "AXEnhancedUserInterface";
inline constexpr const char* manualAccessibility = "AXManualAccessibility";
// Of a window.
inline constexpr const char* main = "AXMain";
inline constexpr const char* minimized = "AXMinimized";
inline constexpr const char* fullScreen = "AXFullScreen";
inline constexpr const char* closeButton = "AXCloseButton";
inline constexpr const char* zoomButton = "AXZoomButton";
// Of a menu item's keyboard shortcut.
inline constexpr const char* menuItemCmdChar = "AXMenuItemCmdChar";
inline constexpr const char* menuItemCmdVirtualKey = "AXMenuItemCmdVirtualKey";
inline constexpr const char* menuItemCmdGlyph = "AXMenuItemCmdGlyph";
inline constexpr const char* menuItemCmdModifiers = "AXMenuItemCmdModifiers";
} // namespace AXAttribute

namespace AXRole {
inline constexpr const char* application = "AXApplication";
inline constexpr const char* window = "AXWindow";
inline constexpr const char* sheet = "AXSheet";
inline constexpr const char* unknown = "AXUnknown";
inline constexpr const char* group = "AXGroup";
inline constexpr const char* toolbar = "AXToolbar";
inline constexpr const char* button = "AXButton";
inline constexpr const char* checkBox = "AXCheckBox";
inline constexpr const char* radioButton = "AXRadioButton";
inline constexpr const char* radioGroup = "AXRadioGroup";
inline constexpr const char* popUpButton = "AXPopUpButton";
inline constexpr const char* menuButton = "AXMenuButton";
inline constexpr const char* disclosureTriangle = "AXDisclosureTriangle";
inline constexpr const char* link = "AXLink";
inline constexpr const char* tab = "AXTab";
inline constexpr const char* tabGroup = "AXTabGroup";
inline constexpr const char* segmentedControl = "AXSegmentedControl";
inline constexpr const char* switchControl = "AXSwitch";
inline constexpr const char* slider = "AXSlider";
inline constexpr const char* incrementor = "AXIncrementor";
inline constexpr const char* stepper = "AXStepper";
inline constexpr const char* colorWell = "AXColorWell";
inline constexpr const char* dateField = "AXDateField";
inline constexpr const char* timeField = "AXTimeField";
inline constexpr const char* textField = "AXTextField";
inline constexpr const char* textArea = "AXTextArea";
inline constexpr const char* searchField = "AXSearchField";
inline constexpr const char* comboBox = "AXComboBox";
inline constexpr const char* staticText = "AXStaticText";
inline constexpr const char* image = "AXImage";
inline constexpr const char* webArea = "AXWebArea";
inline constexpr const char* scrollArea = "AXScrollArea";
inline constexpr const char* scrollBar = "AXScrollBar";
inline constexpr const char* splitGroup = "AXSplitGroup";
inline constexpr const char* splitter = "AXSplitter";
inline constexpr const char* layoutArea = "AXLayoutArea";
inline constexpr const char* growArea = "AXGrowArea";
inline constexpr const char* list = "AXList";
inline constexpr const char* table = "AXTable";
inline constexpr const char* outline = "AXOutline";
inline constexpr const char* browser = "AXBrowser";
inline constexpr const char* grid = "AXGrid";
inline constexpr const char* row = "AXRow";
inline constexpr const char* cell = "AXCell";
inline constexpr const char* menuBar = "AXMenuBar";
inline constexpr const char* menuBarItem = "AXMenuBarItem";
inline constexpr const char* menu = "AXMenu";
inline constexpr const char* menuItem = "AXMenuItem";
inline constexpr const char* helpTag = "AXHelpTag";
} // namespace AXRole

namespace AXSubrole {
inline constexpr const char* standardWindow = "AXStandardWindow";
inline constexpr const char* dialog = "AXDialog";
inline constexpr const char* unknown = "AXUnknown";
inline constexpr const char* closeButton = "AXCloseButton";
inline constexpr const char* minimizeButton = "AXMinimizeButton";
inline constexpr const char* zoomButton = "AXZoomButton";
inline constexpr const char* fullScreenButton = "AXFullScreenButton";
inline constexpr const char* secureTextField = "AXSecureTextField";
inline constexpr const char* applicationDockItem = "AXApplicationDockItem";
// Landmark subroles all begin with this.
inline constexpr const char* landmarkPrefix = "AXLandmark";
} // namespace AXSubrole

namespace AXAction {
inline constexpr const char* press = "AXPress";
inline constexpr const char* raise = "AXRaise";
inline constexpr const char* open = "AXOpen";
inline constexpr const char* showMenu = "AXShowMenu";
inline constexpr const char* pick = "AXPick";
} // namespace AXAction

namespace AXNotification {
inline constexpr const char* applicationActivated = "AXApplicationActivated";
inline constexpr const char* applicationDeactivated = "AXApplicationDeactivated";
inline constexpr const char* applicationHidden = "AXApplicationHidden";
inline constexpr const char* applicationShown = "AXApplicationShown";
inline constexpr const char* mainWindowChanged = "AXMainWindowChanged";
inline constexpr const char* focusedWindowChanged = "AXFocusedWindowChanged";
inline constexpr const char* focusedUIElementChanged = "AXFocusedUIElementChanged";
inline constexpr const char* windowCreated = "AXWindowCreated";
inline constexpr const char* windowMoved = "AXWindowMoved";
inline constexpr const char* windowResized = "AXWindowResized";
inline constexpr const char* windowMiniaturized = "AXWindowMiniaturized";
inline constexpr const char* windowDeminiaturized = "AXWindowDeminiaturized";
inline constexpr const char* titleChanged = "AXTitleChanged";
inline constexpr const char* valueChanged = "AXValueChanged";
inline constexpr const char* selectedChildrenChanged = "AXSelectedChildrenChanged";
inline constexpr const char* created = "AXCreated";
inline constexpr const char* uiElementDestroyed = "AXUIElementDestroyed";
// Sent by the Dock around Mission Control.
inline constexpr const char* exposeShowAllWindows = "AXExposeShowAllWindows";
inline constexpr const char* exposeShowFrontWindows = "AXExposeShowFrontWindows";
inline constexpr const char* exposeShowDesktop = "AXExposeShowDesktop";
inline constexpr const char* exposeExit = "AXExposeExit";
} // namespace AXNotification

} // namespace tarvello::platform
