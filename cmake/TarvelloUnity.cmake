# Unity build (on in the sanitised test build, scripts/test): each library and test program
# compiles its files in batches, one translation unit per batch, so that the headers and the
# template code they share are parsed and instrumented once per batch rather than once per file.
# That halves the build's CPU.
#
# The batch files are written here rather than by CMake's UNITY_BUILD, which includes each file by
# its absolute path: a batch then differs between clones and the shared compiler cache would miss
# in every other clone. Ours include each file by its path relative to the batch, the same in every
# clone whose build folder sits at the same place in it (build-test/).

option(TARVELLO_UNITY_BUILD "Compile each library and test program in batches of files" OFF)
set(TARVELLO_UNITY_BATCH_SIZE 8 CACHE STRING "Files per translation unit in the unity build")

# Files that compile on their own: a file-local name of theirs (a function, constant, type, alias,
# namespace alias, using-declaration or macro) is also defined by another file of the same folder
# with another meaning.
set(tarvello_unity_alone
    src/app/ProgramFileViewer.cpp
    src/bar/BarPanelFeatureItems.cpp
    src/bar/ClockDetailProgramHandOffs.cpp
    src/bar/SpaceItemHoverTitleController.cpp
    src/clock/ClockDetailCreateItemFormRules.cpp
    src/clock/ClockDetailKeyMap.cpp
    src/clock/ClockDetailPlanCandidate.cpp
    src/clock/ClockDetailPlanDay.cpp
    src/clock/ClockDetailSnapshotLoading.cpp
    src/clock/views/ClockDetailCreateItemOverlayView.cpp
    src/clock/views/ClockDetailView.cpp
    src/docklauncher/DockLauncherClickInterceptRegistry.cpp
    src/docklauncher/DockLauncherClickInterceptTapSeam.cpp
    src/docklauncher/DockLauncherClickInterceptor.cpp
    src/docklauncher/DockLauncherClickInterceptorClicks.cpp
    src/docklauncher/DockLauncherExternalFocusTracker.cpp
    src/docklauncher/DockLauncherPanelBridge.cpp
    src/docklauncher/DockLauncherPassThroughProof.cpp
    src/docklauncher/DockLauncherPassThroughReceipts.cpp
    src/docklauncher/DockLauncherShellBridge.cpp
    src/docklauncher/DockLauncherValidatedPassThroughClose.cpp
    src/foundation/TarvelloDockModeIndicatorPlacement.cpp
    src/foundation/TarvelloModifierKey.cpp
    src/foundation/TarvelloRunMode.cpp
    src/foundation/TarvelloSettingsInterfaceStyle.cpp
    src/keyboard/GlobalKeyEventMonitorContextualKeyboard.cpp
    src/keyboard/GlobalKeyEventMonitorItemNavigation.cpp
    src/keyboard/GlobalKeyEventMonitorLayerKeys.cpp
    src/keyboard/GlobalKeyEventMonitorLifecycle.cpp
    src/keyboard/GlobalKeyEventMonitorRouting.cpp
    src/keyboard/GlobalKeyEventMonitorTriggers.cpp
    src/keyboard/KeyboardFocusContextTracker.cpp
    src/keyboard/KeyboardFocusContextTrackerEntries.cpp
    src/keyboard/KeyboardFocusElementSnapshot.cpp
    src/keyboard/ScrollModeDocumentNavigationResolver.cpp
    src/keyboard/layers/ScrollAreaScan.cpp
    src/keyboard/layers/ScrollModeControllerActivation.cpp
    src/keyboard/layers/ScrollModeControllerInputHints.cpp
    src/keyboard/layers/ScrollModeControllerKeys.cpp
    src/keyboard/layers/ScrollModeControllerTargets.cpp
    src/keyboard/layers/ScrollModeControllerWindowLayer.cpp
    src/keyboard/layers/ScrollModeFocusProbes.cpp
    src/keyboard/layers/ScrollTargetRules.cpp
    src/keyboard/layers/SearchByLabelController.cpp
    src/keyboard/layers/WindowCommandExecution.cpp
    src/keyboard/layers/views/ElementSearchPanelController.cpp
    src/keyboard/layers/views/ScrollModeCursorIndicator.cpp
    src/launcher/catalog/LauncherApplicationIndexCacheStore.cpp
    src/launcher/catalog/LauncherApplicationList.cpp
    src/launcher/catalog/LauncherApplicationSearch.cpp
    src/launcher/catalog/LauncherApplicationSearchRanking.cpp
    src/launcher/catalog/LauncherBundleApplicationSource.cpp
    src/launcher/catalog/LauncherDemoFixtures.cpp
    src/launcher/commands/LauncherSidebarRows.cpp
    src/launcher/panel/LauncherPanelControllerDisplays.cpp
    src/launcher/panel/LauncherPanelControllerHandOffs.cpp
    src/launcher/panel/LauncherPanelControllerItemActions.cpp
    src/launcher/panel/LauncherPanelControllerKeyboardDock.cpp
    src/launcher/panel/LauncherPanelControllerMenuCommands.cpp
    src/launcher/panel/LauncherPanelControllerOpening.cpp
    src/launcher/panel/LauncherPanelControllerSidebar.cpp
    src/launcher/panel/LauncherPanelControllerSnapshots.cpp
    src/launcher/panel/LauncherSidebarInteraction.cpp
    src/performance/sampling/PerformanceEnumerations.cpp
    src/performance/sampling/PerformanceHardwareReaders.cpp
    src/performance/sampling/PerformanceMemoryCounters.cpp
    src/performance/sampling/PerformanceTemperatureSensors.cpp
    src/performance/sampling/RegistryValueConversions.cpp
    src/performance/sampling/configuration/PerformanceBarMetric.cpp
    src/performance/views/PerformanceDetailView.cpp
    src/performance/views/PerformanceGraphView.cpp
    src/performance/views/PerformanceMemoryDonutView.cpp
    src/performance/views/PerformanceProcessListView.cpp
    src/performance/views/PerformanceProcessRowTexts.cpp
    src/performance/views/PerformanceProcessRowView.cpp
    src/performance/views/PerformanceRateSummaryCardView.cpp
    src/performance/views/PerformanceTemperatureListView.cpp
    src/performance/views/PerformanceThermalBatteryPages.cpp
    src/performance/views/PerformanceThermalBatteryTexts.cpp
    src/platform/fs/FolderEntryCalls.cpp
    src/platform/linux/LinuxSystemFiles.cpp
    src/platform/linux/calendar/ICalendarObjects.cpp
    src/platform/net/HttpSession.cpp
    src/platform/sim/InputSourcesScenario.cpp
    src/platform/sim/Scenario.cpp
    src/platform/sim/ScriptRunnerScenario.cpp
    src/platform/sim/SimulatedAccessibility.cpp
    src/platform/sim/SimulatedAttributes.cpp
    src/platform/sim/SimulatedCalendarStore.cpp
    src/platform/sim/SimulatedDesktop.cpp
    src/platform/ui/QtEventMonitors.cpp
    src/platform/ui/QtMenuPresenter.cpp
    src/platform/x11/X11AtSpiAccessibility.cpp
    src/platform/x11/X11WindowCapture.cpp
    src/settings/GeneralViewControllerApplications.cpp
    src/settings/InitialSetupViewController.cpp
    src/settings/KeyboardSettingsViewControllerExclusions.cpp
    src/settings/SearchFolderCellView.cpp
    src/stash/views/StashItemView.cpp
    src/storage/database/SettingsDatabaseMenuCommandUsage.cpp
    src/storage/database/TarvelloSettingsDatabaseLearningAudit.cpp
    src/storage/database/TarvelloSettingsDatabaseMaintenance.cpp
    src/storage/database/TarvelloSettingsDatabaseOpening.cpp
    src/tracking/ApplicationFilters.cpp
    src/tracking/ApplicationNotificationStatusMonitorDock.cpp
    src/tracking/ApplicationWindowRefresh.cpp
    src/tracking/ApplicationsFocus.cpp
    src/tracking/DockBadgeReading.cpp
    src/tracking/Window.cpp
    src/tracking/WindowBarOverlap.cpp
    src/workspace/Screens.cpp
    src/workspace/Workspace.cpp
    src/workspace/WorkspaceKeyboardLayers.cpp
    src/workspace/WorkspaceMissionControl.cpp
    src/workspace/WorkspaceVisibility.cpp
    tests/app/DesktopChoiceTest.cpp
    tests/app/shell/AppDelegateTest.cpp
    tests/app/shell/LaunchActionsTest.cpp
    tests/app/shell/LifecycleTest.cpp
    tests/app/shell/SingleInstanceTest.cpp
    tests/app/shell/TarvelloRunModeCoordinatorTest.cpp
    tests/bar/DetailPanelHostTest.cpp
    tests/bar/ShortcutBadgesTest.cpp
    tests/bar/model/BarModelSelectionTest.cpp
    tests/bar/model/WindowItemFocusTest.cpp
    tests/bar/model/WindowListLayoutTest.cpp
    tests/clock/ClockDetailCardRulesTest.cpp
    tests/clock/ClockDetailCreateItemFormRulesTest.cpp
    tests/clock/ClockDetailDatePolicyTest.cpp
    tests/clock/ClockDetailPlanCandidateTest.cpp
    tests/clock/ClockDetailSnapshotLoadingTest.cpp
    tests/clock/views/ClockDetailCreateItemOverlayTest.cpp
    tests/clock/views/ClockDetailViewControllerTest.cpp
    tests/clock/views/ClockDetailViewTest.cpp
    tests/diagnostics/ActivityUploadTest.cpp
    tests/docklauncher/DockLauncherClickInterceptorTest.cpp
    tests/docklauncher/DockLauncherExternalFocusTrackerTest.cpp
    tests/docklauncher/DockLauncherValidatedPassThroughCloseTest.cpp
    tests/e2e/ProgramDesktopTest.cpp
    tests/foundation/TarvelloPaletteTest.cpp
    tests/keyboard/DockClicksTest.cpp
    tests/keyboard/FocusedElementClassificationTest.cpp
    tests/keyboard/KeyRouterTest.cpp
    tests/keyboard/ModifierTriggersTest.cpp
    tests/keyboard/ScrollModeKeysTest.cpp
    tests/keyboard/TapSharedStateTest.cpp
    tests/keyboard/layers/HintElementActionsTest.cpp
    tests/keyboard/layers/HintModeControllerTest.cpp
    tests/keyboard/layers/KeyboardCommandGuideLayoutTest.cpp
    tests/keyboard/layers/ScrollModeTestSupport.cpp
    tests/keyboard/layers/SearchByLabelTest.cpp
    tests/keyboard/layers/WindowLayerTransitionsTest.cpp
    tests/keyboard/layers/WindowPlacementGeometryTest.cpp
    tests/keyboard/layers/views/KeyboardCommandGuideOverlayTest.cpp
    tests/keyboard/layers/views/ScrollTargetHighlightTest.cpp
    tests/launcher/catalog/ApplicationBundleHelpersTest.cpp
    tests/launcher/catalog/ApplicationIdentityTest.cpp
    tests/launcher/catalog/LauncherApplicationIndexCacheStoreTest.cpp
    tests/launcher/catalog/LauncherApplicationIndexTest.cpp
    tests/launcher/catalog/LauncherApplicationRankingTest.cpp
    tests/launcher/catalog/LauncherApplicationSearchAgreementTest.cpp
    tests/launcher/catalog/LauncherApplicationSearchTest.cpp
    tests/launcher/catalog/LauncherFileSearchRankingTest.cpp
    tests/launcher/catalog/LauncherFileSearchTest.cpp
    tests/launcher/catalog/LauncherMetadataRecentDocumentsTest.cpp
    tests/launcher/commands/LauncherOpenWithCandidatesTest.cpp
    tests/launcher/commands/LauncherRecommendedMenuCommandsTest.cpp
    tests/launcher/commands/LauncherSidebarActionRowsTest.cpp
    tests/launcher/commands/LauncherSidebarRowsTest.cpp
    tests/launcher/panel/LauncherContentSearchTest.cpp
    tests/launcher/panel/LauncherContentTestSupport.cpp
    tests/launcher/panel/LauncherGridEntryTest.cpp
    tests/launcher/panel/LauncherPanelActionsTest.cpp
    tests/launcher/panel/LauncherPanelContentModelTest.cpp
    tests/launcher/panel/LauncherPanelKeyActionsTest.cpp
    tests/launcher/panel/LauncherPanelKeyDispatchTest.cpp
    tests/launcher/panel/LauncherPanelMenuCommandsTest.cpp
    tests/launcher/panel/LauncherPanelOpeningTest.cpp
    tests/launcher/panel/LauncherPanelSnapshotsTest.cpp
    tests/launcher/panel/LauncherQuickLookTest.cpp
    tests/launcher/panel/LauncherSidebarDragTest.cpp
    tests/launcher/panel/LauncherSidebarHoverToolTipsTest.cpp
    tests/launcher/panel/LauncherSidebarInteractionTest.cpp
    tests/launcher/panel/views/LauncherBadgeViewTest.cpp
    tests/launcher/panel/views/LauncherCommandSidebarViewTest.cpp
    tests/launcher/panel/views/LauncherContentViewHostTest.cpp
    tests/launcher/panel/views/LauncherGridCollectionViewTest.cpp
    tests/launcher/panel/views/LauncherPanelContentViewTest.cpp
    tests/launcher/panel/views/LauncherPanelViewTest.cpp
    tests/performance/sampling/PerformanceSnapshotDerivationTest.cpp
    tests/performance/sampling/RegistryValueConversionsTest.cpp
    tests/performance/sampling/SystemPerformanceSamplerTest.cpp
    tests/performance/sampling/linux/LinuxPowerAndFrequencyTest.cpp
    tests/performance/sampling/linux/LinuxTemperatureTest.cpp
    tests/performance/sampling/linux/PerformanceBluetoothProfilerProcessRunnerTest.cpp
    tests/performance/views/PerformanceDisplayViewTest.cpp
    tests/performance/views/PerformanceDonutGeometryTest.cpp
    tests/performance/views/PerformanceGraphGeometryTest.cpp
    tests/performance/views/PerformancePagesTest.cpp
    tests/performance/views/PerformanceProcessOrderingTest.cpp
    tests/performance/views/PerformanceThermalBatteryTest.cpp
    tests/platform/linux/LinuxNetworkInterfacesTest.cpp
    tests/platform/linux/LinuxProcessesTest.cpp
    tests/platform/security/Ed25519PrivateKeyTest.cpp
    tests/platform/sim/SimulatedDockTilesTest.cpp
    tests/platform/x11/X11DesktopSessionTest.cpp
    tests/platform/x11/X11InputTest.cpp
    tests/platform/x11/X11WindowCommandsTest.cpp
    tests/settings/BarViewControllerTest.cpp
    tests/settings/GeneralViewControllerTest.cpp
    tests/settings/InitialSetupViewControllerTest.cpp
    tests/settings/KeyboardSettingsViewControllerTest.cpp
    tests/settings/SearchViewControllerTest.cpp
    tests/settings/SettingsWindowControllerTest.cpp
    tests/settings/UpdatesViewControllerTest.cpp
    tests/stash/StashItemFactoryTest.cpp
    tests/stash/StashItemTest.cpp
    tests/stash/StashQuickLookPreviewFileStoreTest.cpp
    tests/stash/StashStoreTest.cpp
    tests/storage/ProtectedValuesTest.cpp
    tests/storage/TarvelloApplicationSupportBackupPolicyTest.cpp
    tests/storage/TarvelloKeychainOperationAdmissionTest.cpp
    tests/storage/database/LearningDataMaintenanceTest.cpp
    tests/storage/database/MenuCommandUsageLearningTest.cpp
    tests/storage/database/TarvelloSettingsDatabaseLearningAuditTest.cpp
    tests/storage/database/TarvelloSettingsDatabaseOpeningTest.cpp
    tests/storage/database/TarvelloSettingsDatabaseStoreTest.cpp
    tests/storage/learning/TarvelloUserDataArchiveTest.cpp
    tests/support/TestDesktop.cpp
    tests/tracking/ApplicationNotificationStatusMonitorTest.cpp
    tests/tracking/ApplicationSchedulesTest.cpp
    tests/tracking/ApplicationTest.cpp
    tests/tracking/ApplicationWindowFetchTest.cpp
    tests/tracking/ApplicationWindowRefreshTest.cpp
    tests/tracking/ApplicationsReconciliationTest.cpp
    tests/tracking/ApplicationsTest.cpp
    tests/tracking/WindowActionsTest.cpp
    tests/tracking/WindowBarOverlapTest.cpp
    tests/tracking/WindowObservationTest.cpp
    tests/tracking/WindowScreenshotServiceTest.cpp
    tests/workspace/ScreenSpaceSnapshotTest.cpp
    tests/workspace/WorkspaceKeyboardLayersTest.cpp
    tests/workspace/WorkspaceMissionControlTest.cpp
    tests/workspace/WorkspaceNavigationTest.cpp
    tests/workspace/WorkspaceRecoveryTest.cpp
    tests/workspace/WorkspaceSettlingTest.cpp
    tests/workspace/WorkspaceTest.cpp
    tests/workspace/WorkspaceVisibilityTest.cpp
)

# tarvello_unity_sources(<target> <list variable>): replaces the .cpp files of the list with the
# batches that include them, leaving out the files named above. Headers of the folder join the list
# so that AUTOMOC still finds them beside files it no longer compiles.
function(tarvello_unity_sources target sources_var)
  if(NOT TARVELLO_UNITY_BUILD)
    return()
  endif()
  set(batched "")
  set(result "")
  foreach(source IN LISTS ${sources_var})
    file(RELATIVE_PATH relative "${CMAKE_SOURCE_DIR}" "${source}")
    if(source MATCHES "\\.cpp$" AND NOT relative IN_LIST tarvello_unity_alone)
      list(APPEND batched "${source}")
    else()
      list(APPEND result "${source}")
    endif()
  endforeach()
  list(LENGTH batched count)
  if(count LESS 2)
    return()
  endif()
  # A file-scope `using namespace` reaches every later file of its batch: only files with the same
  # directives share a batch.
  set(groups "")
  foreach(source IN LISTS batched)
    file(STRINGS "${source}" directives REGEX "^using namespace ")
    string(MD5 group "${directives}")
    if(NOT group IN_LIST groups)
      list(APPEND groups ${group})
      set(members_${group} "")
    endif()
    list(APPEND members_${group} "${source}")
  endforeach()
  set(dir "${CMAKE_CURRENT_BINARY_DIR}/${target}_unity")
  set(index 0)
  foreach(group IN LISTS groups)
    set(content "")
    set(in_batch 0)
    foreach(source IN LISTS members_${group})
      file(RELATIVE_PATH relative "${dir}" "${source}")
      string(APPEND content "#include \"${relative}\"\n")
      math(EXPR in_batch "${in_batch} + 1")
      if(in_batch EQUAL TARVELLO_UNITY_BATCH_SIZE)
        tarvello_write_if_changed("${dir}/batch_${index}.cpp" "${content}")
        list(APPEND result "${dir}/batch_${index}.cpp")
        math(EXPR index "${index} + 1")
        set(content "")
        set(in_batch 0)
      endif()
    endforeach()
    if(in_batch GREATER 0)
      tarvello_write_if_changed("${dir}/batch_${index}.cpp" "${content}")
      list(APPEND result "${dir}/batch_${index}.cpp")
      math(EXPR index "${index} + 1")
    endif()
  endforeach()
  list(GET batched 0 first)
  get_filename_component(folder "${first}" DIRECTORY)
  file(GLOB headers "${folder}/*.h")
  list(APPEND result ${headers})
  set(${sources_var} "${result}" PARENT_SCOPE)
endfunction()

# A batch written again unchanged would recompile it.
function(tarvello_write_if_changed path content)
  if(EXISTS "${path}")
    file(READ "${path}" old)
    if(old STREQUAL content)
      return()
    endif()
  endif()
  file(WRITE "${path}" "${content}")
endfunction()
