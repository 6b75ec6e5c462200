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
# Sixteen files a batch compile in about 8 % less CPU than eight. Not a cache entry, so that a
# build folder configured before cannot keep batches other than CI's (and hide a clash CI meets).
set(TARVELLO_UNITY_BATCH_SIZE 16)
if(TARVELLO_UNITY_BUILD)
  # Qt's `signals`, `slots` and `emit` macros would rename members of GLib's headers, and other
  # files' variables, that share a batch with a Qt header: Qt code says Q_SIGNALS, Q_SLOTS, Q_EMIT.
  add_compile_definitions(QT_NO_KEYWORDS)
endif()

# Names that several files of one folder define at file scope with other meanings (a function,
# constant, type, alias, namespace alias, using-declaration or macro, or one a header of the folder
# defines): after the name, the files that mean one thing by it, then "|" and the files that mean
# another. Files of different parts never share a batch; any other files of a folder may.
set(tarvello_unity_apart
    "bench fullReadGoal: DockBadgeBench.cpp | X11WindowListBench.cpp"
    "bench generation: KeyRoutingBench.cpp | X11TapBench.cpp"
    "bench median: LauncherMenuHarvestBench.cpp LauncherSidebarTableBench.cpp |
     LauncherRankingBench.cpp LauncherSearchKeystrokeBench.cpp | StartBench.cpp"
    "bench memoryGoal: LauncherRankingBench.cpp | LauncherSearchKeystrokeBench.cpp"
    "bench operator_new: DockClaimMouseDownBench.cpp KeyRoutingBench.cpp | X11TapBench.cpp"
    "bench refreshGoal: ApplicationRefreshBench.cpp | BarPanelRefreshBench.cpp |
     BarRefreshBench.cpp"
    "bench reloadGoal: LauncherSidebarTableBench.cpp | StashDetailReloadBench.cpp"
    "bench reportAllocations: DockClaimMouseDownBench.cpp | KeyRoutingBench.cpp"
    "bench runTool: LauncherFileIndexBench.cpp | PerformanceSampleBench.cpp"
    "src/app fileManagerTimeout: LauncherPanelSide.cpp | ProgramFileViewer.cpp"
    "src/bar openURL: BarPanelMenu.cpp | ClockDetailProgramHandOffs.cpp"
    "src/bar toQRect: BarPanel.cpp | BarPanelFeatureItems.cpp"
    "src/clock gridDays: ClockDetailCalendarGrid.cpp | ClockDetailSnapshotLoading.cpp"
    "src/clock Kind: ClockDemoFixtures.cpp ClockDetailPlanCandidate.cpp |
     ClockDetailCreateItemFormRules.cpp | ClockDetailKeyMap.cpp | ClockDetailPlanDay.cpp"
    "src/clock orderable: ClockDetailPlanCandidate.cpp | ClockDetailReminderSelection.cpp"
    "src/clock titleLength: ClockDetailPlanCandidate.cpp | ClockDetailSystemStore.cpp"
    "src/clock/views headerHeight: ClockDetailMonthCalendarView.cpp | ClockDetailView.cpp"
    "src/clock/views Kind: ClockDetailCreateItemFormView.cpp ClockDetailCreateItemOverlayView.cpp |
     ClockDetailView.cpp"
    "src/docklauncher following: DockLauncherNativeReopenCoalescer.cpp |
     DockLauncherPassThroughReceipts.cpp"
    "src/foundation Entry: TarvelloModifierKey.cpp | TarvelloSettingsHintModeExclusions.cpp"
    "src/foundation rawValue: TarvelloClockDisplayMode.cpp | TarvelloDockModeIndicatorPlacement.cpp
     | TarvelloModifierKey.cpp | TarvelloRunMode.cpp | TarvelloSettingsInterfaceStyle.cpp"
    "src/foundation toJSON: TarvelloDockModeIndicatorPlacement.cpp | TarvelloRunMode.cpp"
    "src/keyboard Kind: FocusedKeyboardContextAXDetector.cpp | KeyboardFocusElementSnapshot.cpp |
     ScrollModeDocumentNavigationResolver.cpp"
    "src/keyboard now: FocusedKeyboardContextAXDetector.cpp |
     GlobalKeyEventMonitorContextualKeyboard.cpp"
    "src/keyboard ownProcessIdentifier: KeyboardFocusContextTracker.cpp |
     KeyboardFocusContextTrackerEntries.cpp"
    "src/keyboard services: GlobalKeyEventMonitorDockClicks.cpp |
     GlobalKeyEventMonitorItemNavigation.cpp | GlobalKeyEventMonitorLayerKeys.cpp |
     GlobalKeyEventMonitorLifecycle.cpp | GlobalKeyEventMonitorRouting.cpp |
     GlobalKeyEventMonitorTriggers.cpp | KeyboardFocusContextTracker.cpp |
     KeyboardFocusContextTrackerEntries.cpp"
    "src/keyboard/layers accessibility: HintElementScan.cpp | ScrollAreaScan.cpp |
     ScrollModeFocusProbes.cpp | WindowCommandExecution.cpp"
    "src/keyboard/layers area: HintElementFilters.cpp | ScrollTargetRules.cpp"
    "src/keyboard/layers beepOnMain: WindowCommandController.cpp | WindowCommandExecution.cpp"
    "src/keyboard/layers Column: HintLabelLayout.cpp | ScrollTargetRules.cpp"
    "src/keyboard/layers isFrontmost: ScrollModeControllerActivation.cpp |
     ScrollModeControllerInputHints.cpp | ScrollModeControllerJumps.cpp"
    "src/keyboard/layers minimumSide: HintElementScan.cpp | ScrollAreaScan.cpp"
    "src/keyboard/layers readFrame: ScrollAreaScan.cpp | ScrollModeFocusProbes.cpp"
    "src/keyboard/layers services: HintModeController.cpp | ScrollModeControllerActivation.cpp |
     ScrollModeControllerInputHints.cpp | ScrollModeControllerKeys.cpp |
     ScrollModeControllerTargets.cpp | ScrollModeControllerWindowLayer.cpp |
     SearchByLabelController.cpp"
    "src/launcher/catalog booleanEntry: LauncherApplicationScan.cpp |
     LauncherBundleApplicationSource.cpp"
    "src/launcher/catalog descending: LauncherApplicationRanking.cpp |
     LauncherApplicationSearchRanking.cpp"
    "src/launcher/catalog Record: LauncherApplicationIndexCacheFiles.cpp |
     LauncherApplicationSearch.cpp LauncherApplicationSearchRanking.cpp"
    "src/launcher/catalog secondsPerDay: LauncherApplicationScore.cpp | LauncherDemoFixtures.cpp"
    "src/performance/sampling maximum: PerformanceGPUStatistics.cpp | PerformanceMemoryCounters.cpp"
    "src/performance/sampling rawValue: PerformanceAlert.cpp | PerformanceEnumerations.cpp"
    "src/performance/sampling trimmedText: PerformanceDiskCounters.cpp |
     PerformanceTemperatureSensors.cpp"
    "src/performance/sampling twoToThe64: PerformanceGPUStatistics.cpp |
     RegistryValueConversions.cpp"
    "src/performance/sampling/configuration rawValue: PerformanceBarConfiguration.cpp |
     PerformanceBarMetric.cpp"
    "src/performance/views cardRowHeight: PerformanceResourcePages.cpp |
     PerformanceThermalBatteryPages.cpp"
    "src/performance/views Columns: PerformanceDisplayPresentation.cpp |
     PerformanceTemperatureListView.cpp"
    "src/performance/views Geometry: PerformanceCPUCoreGridView.cpp | PerformanceGraphView.cpp |
     PerformanceMemoryDonutView.cpp"
    "src/performance/views isPresent: PerformanceProcessIconCache.cpp |
     PerformanceProcessRowTexts.cpp"
    "src/performance/views kindWidth: PerformanceProcessListView.cpp |
     PerformanceProcessRowView.cpp"
    "src/performance/views makeValueLabel: PerformanceGraphCardView.cpp |
     PerformanceRateSummaryCardView.cpp"
    "src/performance/views nameLeading: PerformanceBluetoothDeviceListView.cpp |
     PerformanceProcessListView.cpp"
    "src/performance/views processIdentifierWidth: PerformanceProcessListView.cpp |
     PerformanceProcessRowView.cpp"
    "src/performance/views requiredPriority: PerformanceGraphCardView.cpp |
     PerformanceRateSummaryCardView.cpp"
    "src/performance/views trackAlpha: PerformanceCPUCoreGridView.cpp |
     PerformanceMemoryDonutView.cpp"
    "src/performance/views waiting: PerformancePageContent.cpp | PerformanceThermalBatteryTexts.cpp"
    "src/performance/views withAlphaComponent: PerformanceCPUCoreGridView.cpp |
     PerformanceGraphView.cpp PerformanceMemoryDonutView.cpp"
    "src/platform/desktop lowercased: MetadataItem.cpp MetadataPredicate.cpp | UniformTypes.cpp"
    "src/platform/fs writeAll: AtomicFile.cpp | FolderEntryCalls.cpp"
    "src/platform/linux trimmed: LinuxSystemFileReader.cpp | LinuxSystemFiles.cpp"
    "src/platform/linux/calendar logComponent: DesktopCalendarService.cpp | ICalendarObjects.cpp"
    "src/platform/net curl: CurlTransfer.cpp | HttpSession.cpp"
    "src/platform/sim checkKeys: InputSourcesScenario.cpp | Scenario.cpp"
    "src/platform/sim elements: Scenario.cpp | SimulatedAttributes.cpp"
    "src/platform/sim Node: CalendarStoreScenario.cpp | SimulatedAccessibility.cpp
     SimulatedAttributes.cpp"
    "src/platform/sim noProcess: SimulatedApplicationStates.cpp | SimulatedDesktop.cpp"
    "src/platform/sim noWindow: SimulatedApplicationStates.cpp | SimulatedDesktop.cpp"
    "src/platform/sim optionalText: CalendarStoreScenario.cpp | InputSourcesScenario.cpp |
     Scenario.cpp"
    "src/platform/sim SetupError: CalendarStoreScenario.cpp | InputSourcesScenario.cpp |
     ScriptRunnerScenario.cpp"
    "src/platform/sim storeError: CalendarStoreScenario.cpp | SimulatedCalendarStore.cpp"
    "src/platform/sim text: Scenario.cpp | SimulatedAttributes.cpp"
    "src/platform/ui iconScale: QtFileIconSource.cpp | QtMenuPresenter.cpp"
    "src/platform/ui windowNumberOf: OwnWindowTracker.cpp | QtEventMonitors.cpp"
    "src/platform/x11 errorOf: X11Accessibility.cpp | X11AtSpiAccessibility.cpp |
     X11WindowCapture.cpp"
    "src/settings iconSide: AboutViewController.cpp | SearchFolderCellView.cpp"
    "src/settings secondaryLabel: GeneralViewControllerDock.cpp | InitialSetupViewController.cpp"
    "src/stash/views beep: StashDetailViewController.cpp | StashItemView.cpp"
    "src/storage/database importedUpsert: SettingsDatabaseApplicationUsage.cpp |
     SettingsDatabaseMenuCommandUsage.cpp"
    "src/storage/database log: SettingsDatabaseApplicationUsage.cpp |
     SettingsDatabaseMenuCommandUsage.cpp | TarvelloSettingsDatabaseLearningAudit.cpp |
     TarvelloSettingsDatabaseMaintenance.cpp | TarvelloSettingsDatabaseOpening.cpp"
    "src/tracking isSettling: ApplicationFocus.cpp | ApplicationWindowRefresh.cpp |
     ApplicationsFocus.cpp | Window.cpp | WindowBarOverlap.cpp"
    "src/tracking lowercased: ApplicationFilters.cpp | WindowExclusion.cpp"
    "src/tracking maximumTitleLength: ApplicationWindowRefresh.cpp | Window.cpp |
     WindowObservation.cpp"
    "src/tracking messagingTimeout: Application.cpp | ApplicationNotificationStatusMonitorDock.cpp
     | DockBadgeReading.cpp | Window.cpp"
    "src/tracking sanitized: Window.cpp | WindowDisplay.cpp"
    "src/tracking steamClientBundleIdentifier: Application.cpp | ApplicationsFocus.cpp"
    "src/tracking steamHelperBundleIdentifier: Application.cpp | ApplicationsFocus.cpp"
    "src/tracking trimmed: Application.cpp | ApplicationFilters.cpp"
    "src/workspace layers: WorkspaceBadges.cpp | WorkspaceKeyboardLayers.cpp"
    "src/workspace log: Screen.cpp | Screens.cpp | Workspace.cpp | WorkspaceMissionControl.cpp |
     WorkspaceVisibility.cpp"
    "tests/app Kind: CalendarStoreChoiceTest.cpp | DesktopChoiceTest.cpp"
    "tests/shell Keys: AppDelegateTest.cpp InitialSetupPhaseTest.cpp |
     TarvelloRunModeCoordinatorTest.cpp"
    "tests/shell RecordedShell: InitialSetupPhaseTest.cpp RuntimeEnvironmentGuardTest.cpp
     SoftwareUpdateControllerTest.cpp TarvelloRunModeCoordinatorTest.cpp | SingleInstanceTest.cpp"
    "tests/bar Content: BarFeatureItemsViewTest.cpp ShortcutBadgesTest.cpp |
     DetailPanelHostTest.cpp"
    "tests/bar/model spaceItem: BarModelBadgesTest.cpp | BarModelSelectionTest.cpp"
    "tests/bar/model Step: BarModelSelectionTest.cpp | DetailPanelRulesTest.cpp"
    "tests/bar/model windowItem: BarModelBadgesTest.cpp | BarModelSelectionTest.cpp"
    "tests/clock Kind: ClockDetailCardRulesTest.cpp | ClockDetailCreateItemFormRulesTest.cpp
     ClockDetailSystemStoreTest.cpp"
    "tests/clock utc: ClockDetailCalendarGridTest.cpp | ClockDetailCardRulesTest.cpp |
     ClockDetailCreateItemFormRulesTest.cpp | ClockDetailDatePolicyTest.cpp |
     ClockDetailPlanCandidateTest.cpp"
    "tests/docklauncher dockProcess: DockLauncherClickInterceptRegistryTest.cpp |
     DockLauncherPanelBridgeTest.cpp DockLauncherPassThroughProofTest.cpp
     DockLauncherPassThroughReceiptsTest.cpp DockLauncherValidatedPassThroughCloseTest.cpp"
    "tests/docklauncher millisecond: DockLauncherClickInterceptRegistryTest.cpp |
     DockLauncherPanelBridgeTest.cpp DockLauncherPassThroughProofTest.cpp
     DockLauncherPassThroughReceiptsTest.cpp DockLauncherValidatedPassThroughCloseTest.cpp"
    "tests/e2e twoScreens: LauncherDisplayChoiceTest.cpp | ProgramDesktopTest.cpp"
    "tests/foundation Entry: HintModeExclusionsTest.cpp | TarvelloPaletteTest.cpp"
    "tests/keyboard element: FocusContextTrackerTest.cpp | FocusedElementClassificationTest.cpp"
    "tests/keyboard leftOption: BadgeLayerKeysTest.cpp | ModifierTriggersTest.cpp"
    "tests/keyboard/layers Beep: HintTestSupport.cpp | ScrollModeTestSupport.cpp"
    "tests/keyboard/layers display: HintLabelLayoutTest.cpp | KeyboardCommandGuideLayoutTest.cpp |
     WindowPlacementGeometryTest.cpp"
    "tests/keyboard/layers element: ScrollModeActivationTest.cpp ScrollModeKeysTest.cpp
     ScrollModeTestSupport.cpp ScrollTargetDiscoveryTest.cpp | ScrollModeFocusProbesTest.cpp"
    "tests/keyboard/layers reader: WindowCommandLeaseTest.cpp | WindowLayerTransitionsTest.cpp"
    "tests/keyboard/layers Workspace: HintTestSupport.cpp | ScrollModeTestSupport.cpp"
    "tests/launcher/catalog Answer: LauncherApplicationIndexTest.cpp | LauncherCatalogTest.cpp"
    "tests/launcher/catalog day: LauncherApplicationRankingTest.cpp |
     LauncherApplicationSearchAgreementTest.cpp | LauncherFileSearchRankingTest.cpp"
    "tests/launcher/catalog fs: LauncherApplicationIndexCacheFilesTest.cpp |
     LauncherFileSearchRankingTest.cpp LauncherFileSearchTest.cpp"
    "tests/launcher/catalog names: LauncherApplicationListTest.cpp |
     LauncherApplicationRankingTest.cpp | LauncherApplicationSearchAgreementTest.cpp |
     LauncherApplicationSearchTest.cpp"
    "tests/launcher/catalog now: LauncherApplicationRankingTest.cpp |
     LauncherApplicationSearchAgreementTest.cpp | LauncherApplicationSearchTest.cpp |
     LauncherFileSearchRankingTest.cpp"
    "tests/launcher/catalog Paths: ApplicationBundleEligibilityTest.cpp
     ApplicationBundleHelpersTest.cpp | ApplicationIdentityTest.cpp"
    "tests/launcher/catalog paths: LauncherBundleApplicationSourceTest.cpp |
     LauncherMetadataRecentDocumentsTest.cpp"
    "tests/launcher/catalog Record: LauncherApplicationIndexCacheFilesTest.cpp
     LauncherApplicationIndexCacheStoreTest.cpp | LauncherApplicationIndexTest.cpp"
    "tests/launcher/commands command: LauncherRecommendedMenuCommandsTest.cpp |
     LauncherSidebarRowTest.cpp"
    "tests/launcher/commands Kind: LauncherOpenWithCandidatesTest.cpp | LauncherSidebarRowsTest.cpp"
    "tests/launcher/commands menu: LauncherAXMenuHarvestTest.cpp |
     LauncherRecommendedMenuCommandsTest.cpp"
    "tests/launcher/commands titles: LauncherAXMenuHarvestTest.cpp |
     LauncherOpenWithCandidatesTest.cpp | LauncherSidebarActionRowsTest.cpp"
    "tests/launcher/panel app: LauncherPanelContentKeyboardTest.cpp |
     LauncherPanelContentModelTest.cpp | LauncherPanelSnapshotsTest.cpp"
    "tests/launcher/panel Application: LauncherPanelActionsTest.cpp | LauncherPanelOpeningTest.cpp"
    "tests/launcher/panel application: LauncherApplicationSearchCacheTest.cpp |
     LauncherContentTestSupport.cpp | LauncherGridEntryTest.cpp"
    "tests/launcher/panel command: LauncherSidebarHoverToolTipsTest.cpp |
     LauncherSidebarInteractionTest.cpp"
    "tests/launcher/panel Content: LauncherPanelActionsTest.cpp | LauncherPanelMenuCommandsTest.cpp"
    "tests/launcher/panel file: LauncherDragSupportTest.cpp | LauncherPanelActionsTest.cpp"
    "tests/launcher/panel key: LauncherContentKeysTest.cpp LauncherContentSearchTest.cpp
     LauncherPanelKeyDispatchTest.cpp LauncherQuickLookTest.cpp | LauncherContentTestSupport.cpp"
    "tests/launcher/panel Opening: LauncherPanelActionsTest.cpp | LauncherPanelMenuCommandsTest.cpp
     | LauncherPanelOpeningTest.cpp"
    "tests/launcher/panel recentFile: LauncherContentTestSupport.cpp | LauncherQuickLookTest.cpp"
    "tests/launcher/panel RecordingContentServices: LauncherContentKeysTest.cpp
     LauncherContentSearchTest.cpp LauncherContentTestSupport.cpp LauncherEmptyStateTest.cpp
     LauncherPanelKeyDispatchTest.cpp LauncherQuickLookTest.cpp LauncherSidebarBadgeLabelsTest.cpp
     LauncherSidebarDragTest.cpp LauncherSidebarHoverToolTipsTest.cpp
     LauncherSidebarInteractionTest.cpp LauncherSwipeTest.cpp | LauncherPanelContentModelTest.cpp"
    "tests/launcher/panel RecordingDelegate: LauncherPanelContentKeyboardTest.cpp |
     LauncherPanelKeyDispatchTest.cpp | LauncherSidebarInteractionTest.cpp"
    "tests/launcher/panel RecordingPanel: LauncherPanelControllerTest.cpp |
     LauncherPanelKeyDispatchTest.cpp"
    "tests/launcher/panel submenu: LauncherSidebarHoverToolTipsTest.cpp |
     LauncherSidebarInteractionTest.cpp"
    "tests/launcher/panel/views RecordingDelegate: LauncherContentViewHostTest.cpp |
     LauncherPanelContentViewTest.cpp"
    "tests/performance/sampling batteryAt: PerformanceAlertEvaluatorTest.cpp |
     SystemPerformanceSamplerTest.cpp"
    "tests/performance/sampling Case: PerformanceFormattingTest.cpp |
     RegistryValueConversionsTest.cpp"
    "tests/performance/sampling disk: PerformanceDiskPresentationTest.cpp |
     PerformanceSnapshotDerivationTest.cpp"
    "tests/performance/sampling/linux Kind: LinuxPerformanceSourcesTest.cpp |
     PerformanceBluetoothProfilerProcessRunnerTest.cpp"
    "tests/performance/sampling/linux put: LinuxFanTest.cpp | LinuxPowerAndFrequencyTest.cpp |
     LinuxTemperatureTest.cpp"
    "tests/performance/views Geometry: PerformanceCoreGridGeometryTest.cpp |
     PerformanceDonutGeometryTest.cpp | PerformanceGraphGeometryTest.cpp"
    "tests/performance/views process: PerformanceProcessListTest.cpp |
     PerformanceProcessOrderingTest.cpp"
    "tests/platform/dbus FakeBusService: DBusConnectionTest.cpp LogindWatcherTest.cpp |
     PrivateBus.cpp"
    "tests/platform/linux named: LinuxBlockDevicesTest.cpp | LinuxNetworkInterfacesTest.cpp"
    "tests/platform/linux statLine: LinuxProcessTableTest.cpp | LinuxProcessesTest.cpp"
    "tests/platform/security fromHex: CryptographyTest.cpp | Ed25519PrivateKeyTest.cpp"
    "tests/platform/sim record: SimulatedDesktopTest.cpp | SimulatedDockTilesTest.cpp"
    "tests/settings Keys: BarViewControllerTest.cpp GeneralViewControllerTest.cpp
     KeyboardSettingsViewControllerTest.cpp | SearchViewControllerTest.cpp |
     SettingsKeyCommandsTest.cpp"
    "tests/stash item: StashItemActionsTest.cpp | StashQuickLookPreviewFileStoreTest.cpp"
    "tests/stash textItem: StashQuickLookPreviewFileStoreTest.cpp | StashStoreTest.cpp"
    "tests/storage Operation: LocalDataKeyTest.cpp | TarvelloApplicationSupportBackupPolicyTest.cpp"
    "tests/storage/database editor: ApplicationUsageLearningTest.cpp |
     LearningDataMaintenanceTest.cpp | MenuCommandUsageLearningTest.cpp"
    "tests/storage/database mail: ApplicationUsageLearningTest.cpp |
     LearningDataMaintenanceTest.cpp | MenuCommandUsageLearningTest.cpp"
    "tests/storage/learning editor: LauncherApplicationUsageRecorderTest.cpp |
     TarvelloUserDataArchiveTest.cpp"
    "tests/support secondsLeft: ChildProcesses.cpp | TestDesktop.cpp"
    "tests/support StopAtEnd: CalendarServiceSession.cpp | TestDesktop.cpp"
    "tests/tracking Case: WindowExclusionTest.cpp | WindowScreenshotServiceTest.cpp"
    "tests/tracking pid: ApplicationObserverTest.cpp | ApplicationWindowFetchTest.cpp |
     WindowObservationTest.cpp"
    "tests/workspace windowItem: WorkspaceBadgesTest.cpp | WorkspaceNavigationTest.cpp"
)
# Each file's clashing names as "<folder> <name>", with what it means by each as "<name>=<part>".
foreach(unity_entry IN LISTS tarvello_unity_apart)
  string(REGEX REPLACE "[ \n]+" ";" unity_words "${unity_entry}")
  list(POP_FRONT unity_words unity_folder unity_name)
  string(REGEX REPLACE ":$" "" unity_name "${unity_name}")
  set(unity_part 0)
  foreach(unity_word IN LISTS unity_words)
    if(unity_word STREQUAL "|")
      math(EXPR unity_part "${unity_part} + 1")
    else()
      set(unity_file "${unity_folder}/${unity_word}")
      list(APPEND tarvello_unity_names_${unity_file} "${unity_folder} ${unity_name}")
      list(APPEND tarvello_unity_meanings_${unity_file} "${unity_folder} ${unity_name}=${unity_part}")
    endif()
  endforeach()
endforeach()
unset(unity_words)

# tarvello_unity_sources(<target> <list variable> [PROLOGUE <text>]): replaces the .cpp files of
# the list with the batches that include them, each batch opening with the text. Headers of the
# folder join the list so that AUTOMOC still finds them beside files it no longer compiles.
function(tarvello_unity_sources target sources_var)
  if(NOT TARVELLO_UNITY_BUILD)
    return()
  endif()
  cmake_parse_arguments(ARG "" "PROLOGUE" "" ${ARGN})
  set(batched "")
  set(result "")
  foreach(source IN LISTS ${sources_var})
    if(source MATCHES "\\.cpp$")
      list(APPEND batched "${source}")
    else()
      list(APPEND result "${source}")
    endif()
  endforeach()
  list(LENGTH batched count)
  if(count LESS 2)
    return()
  endif()
  # A file-scope `using namespace` reaches every later file of its batch: the files of a batch have
  # directives each of which holds those of the files before it. Each file goes to the first batch
  # with room where that holds and no file means another thing by one of its names.
  set(batches 0)
  set(open "")
  set(index 0)
  foreach(source IN LISTS batched)
    file(STRINGS "${source}" directives REGEX "^using namespace ")
    string(REGEX MATCHALL "using namespace [A-Za-z0-9_:]+" directives_${index} "${directives}")
    file(RELATIVE_PATH relative "${CMAKE_SOURCE_DIR}" "${source}")
    set(names ${tarvello_unity_names_${relative}})
    set(meanings ${tarvello_unity_meanings_${relative}})
    set(chosen "")
    foreach(batch IN LISTS open)
      tarvello_unity_fits(fits ${index} ${batch})
      if(fits)
        set(chosen ${batch})
        break()
      endif()
    endforeach()
    if(chosen STREQUAL "")
      set(chosen ${batches})
      math(EXPR batches "${batches} + 1")
      list(APPEND open ${chosen})
      set(members_${chosen} "")
      set(names_${chosen} "")
      set(meanings_${chosen} "")
    endif()
    list(APPEND members_${chosen} ${index})
    list(APPEND names_${chosen} ${names})
    list(APPEND meanings_${chosen} ${meanings})
    list(LENGTH members_${chosen} size)
    if(size EQUAL TARVELLO_UNITY_BATCH_SIZE)
      list(REMOVE_ITEM open ${chosen})
    endif()
    math(EXPR index "${index} + 1")
  endforeach()
  set(dir "${CMAKE_CURRENT_BINARY_DIR}/${target}_unity")
  math(EXPR last "${batches} - 1")
  foreach(batch RANGE ${last})
    list(LENGTH members_${batch} size)
    if(size EQUAL 1)
      list(GET batched ${members_${batch}} source)
      list(APPEND result "${source}")
      continue()
    endif()
    # Fewer directives first.
    set(most 0)
    foreach(member IN LISTS members_${batch})
      list(LENGTH directives_${member} directive_count)
      if(directive_count GREATER most)
        set(most ${directive_count})
      endif()
    endforeach()
    set(content "${ARG_PROLOGUE}")
    foreach(count RANGE ${most})
      foreach(member IN LISTS members_${batch})
        list(LENGTH directives_${member} directive_count)
        if(directive_count EQUAL count)
          list(GET batched ${member} source)
          file(RELATIVE_PATH relative "${dir}" "${source}")
          string(APPEND content "#include \"${relative}\"\n")
        endif()
      endforeach()
    endforeach()
    tarvello_write_if_changed("${dir}/batch_${batch}.cpp" "${content}")
    list(APPEND result "${dir}/batch_${batch}.cpp")
  endforeach()
  # Batches of an earlier configuration would linger in the folder.
  file(GLOB written "${dir}/batch_*.cpp")
  foreach(path IN LISTS written)
    if(NOT path IN_LIST result)
      file(REMOVE "${path}")
    endif()
  endforeach()
  list(GET batched 0 first)
  get_filename_component(folder "${first}" DIRECTORY)
  file(GLOB headers "${folder}/*.h")
  list(APPEND result ${headers})
  set(${sources_var} "${result}" PARENT_SCOPE)
endfunction()

# tarvello_unity_fits(<result> <file index> <batch>): whether the file may join the batch, in the
# scope of tarvello_unity_sources.
macro(tarvello_unity_fits result file batch)
  set(${result} TRUE)
  foreach(meaning IN LISTS meanings)
    string(REGEX REPLACE "=[0-9]+$" "" name "${meaning}")
    if(name IN_LIST names_${batch} AND NOT meaning IN_LIST meanings_${batch})
      set(${result} FALSE)
    endif()
  endforeach()
  foreach(member IN LISTS members_${batch})
    tarvello_unity_within(narrower directives_${member} directives_${file})
    tarvello_unity_within(wider directives_${file} directives_${member})
    if(NOT narrower AND NOT wider)
      set(${result} FALSE)
    endif()
  endforeach()
endmacro()

# tarvello_unity_within(<result> <list a> <list b>): whether every item of a is in b.
function(tarvello_unity_within result a b)
  foreach(item IN LISTS ${a})
    if(NOT item IN_LIST ${b})
      set(${result} FALSE PARENT_SCOPE)
      return()
    endif()
  endforeach()
  set(${result} TRUE PARENT_SCOPE)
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
