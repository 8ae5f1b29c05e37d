// Everything the page itself says, in English and in Korean: one table a language, the same keys in each, a
// text's parameters written {name}. The page speaks Korean where the browser's first language of the two is
// Korean (navigator.languages: the first whose primary subtag is "ko" or "en"), English otherwise; ?lang=ko or
// ?lang=en in the address comes before the browser's. What the game draws on the canvas is the game's own and
// is never here.

const ENGLISH = {
  // index.html
  watching: 'Watching a shared run — ',
  yourself: 'Play it yourself',
  screen: "The game's screen",
  how: 'Without a mouse: the arrow keys move the arrow (with Shift finely), Enter or Space clicks, Backspace ' +
       "right-clicks; a gamepad's stick or d-pad moves it, A clicks, B right-clicks.",
  loading: 'Loading the game…',
  fullscreen: 'Fullscreen',
  messages: 'Messages',
  builtin: 'Use the built-in data',
  close: 'Close',
  bar: 'Game',
  fullscreenTip: 'Fullscreen (F11)',
  scalingTip: 'Crisp: whole pixels where they fill the screen; Fit: always fill it',
  screenshot: 'Screenshot',
  screenshotTip: 'Save the picture as a PNG (F12)',
  choose: 'My data files…',
  chooseTip: 'Play with a folder of your own data files',
  faceDatTip: 'Download the face profile the game wrote last',
  video: 'Record video',
  videoTip: 'Record what the canvas shows as a video',
  recording: 'Download recording',
  recordingTip: "The run's mouse input, which the game replays",
  share: 'Share this run',
  shareTip: 'A link that replays this run in any browser',
  pause: 'Pause',
  pauseTip: "Stop the game's time, and go on later",
  again: 'Play again',

  // the bar as the run goes (controls.js)
  crisp: 'Crisp',
  fit: 'Fit',
  scaling: 'Scaling: {mode}',
  noVideo: 'No video here',
  stopVideo: 'Stop video',
  noVideoTip: 'This browser cannot record video of the game ({why}).',
  goOn: 'Go on',
  playGame: 'Play the game',

  // the canvas's label (label.js)
  screenShows: "The game's screen: {scene}",
  screenGrade: "The game's screen: {scene}, grade {grade}",
  sceneStartup: 'the start-up checks',
  sceneLogo: "the maker's logo",
  sceneTitle: 'the title',
  sceneFaceShape: 'the face shape board',
  sceneHair: 'the hair board',
  sceneEyes: 'the eyes board',
  sceneNose: 'the nose board',
  sceneMouth: 'the mouth board',
  sceneExtras: 'the extras board',
  sceneShaded: 'your outline, shaded',
  sceneResult: 'the result',
  sceneFarewell: 'the farewell',

  // announcements
  announceLoading: 'Loading the game',
  announceRunning: 'The game is running',
  announceEnded: 'The run has ended',
  announceReading: 'Reading {count} files',
  announcePad: 'Gamepad: the stick or the d-pad moves the arrow, A clicks, B right-clicks',

  // the progress line
  loadingPercent: 'Loading the game… {percent} %',
  readingFiles: 'Reading {count} files… {n}',
  loadingScript: 'Loading the input script {address}… {bytes} bytes',

  // messages
  otherTabWrote: 'Another tab of the game wrote FACE.DAT: the one this tab wrote is replaced.',
  scriptEnded: 'The input script has ended: the mouse is yours.',
  sharedRunEnded: 'The shared run has ended before the game: the mouse is yours, though nothing this run writes is ' +
                  'kept. Play it yourself for a run of your own.',
  runEnded: 'The run ended: {report}',
  ownDataStopped: "Your data folder could not be played: the game's screen says why.",
  cannotRecord: 'This browser cannot record video of the game: {why}',
  noVideoType: 'it offers no video type to record in',
  recordedNothing: 'it recorded nothing',
  videoEmpty: 'The browser recorded nothing of the video, so no file is saved: it cannot record video of the game.',
  refusedInFrame: 'The browser refused fullscreen here. A page that embeds the game must allow it ' +
                  '(<iframe allow="fullscreen">); or open the game in a tab of its own.',
  refusedWithoutFocus: 'The browser refused fullscreen while another of its windows has the focus (its downloads ' +
                       'panel, say). Fullscreen comes once the page has it back: close that window, or click the game.',
  refused: 'The browser refused fullscreen ({why}).',
  noFullscreen: 'This browser offers no fullscreen for the page.',
  faceDatNotKept: "FACE.DAT could not be kept: the browser's storage for this page is full or turned off, so the " +
                  'face is gone once the page is closed. Download it now with the FACE.DAT button.',
  faceDatReplaced: 'FACE.DAT is kept once for every tab of the game: the one another tab wrote is replaced by this one.',
  askLinkAgain: 'Ask for the link again.',
  askLinkOrPlay: 'Ask for the link again, or play the game yourself.',
  folderEmpty: 'That folder has no files.',
  folderWithout: "That folder has none of the game's data files ({count} other files).",
  noCode: "Without the game's code no data can be played.",
  folderRead: '{count} files read from {folder}: the game starts on them once its code is loaded.',
  dropOne: 'Drop one recording at a time.',
  stillLoading: 'The game is still loading.',
  twoRuns: 'This address names two runs: the page plays the shared run of its link, not the input script {address}.',
  noWebAssembly: 'This browser cannot run WebAssembly, which the game needs.',
  notLoaded: 'The game could not be loaded: {why}',
  dataNotLoaded: 'The game could not be loaded: {why}.\nYou can still play with your own data files (My data files…).',
  scriptNotPlayed: 'The input script could not be played: {why}.\n' +
                   'You can play the game yourself (Play the game), or drop a recording onto the page.',
  codeNotStarted: "The game's code could not start: {why}",
  gameStopped: 'The game stopped: {why}',
  linkCopied: 'The link to this run is copied ({length} characters). Whoever opens it watches this run.',
  linkNotCopied: 'The link to this run (the browser would not copy it; select it and copy it yourself):',
  linkField: 'The link to this run',
  droppedTooLarge: '{name} is larger than a recording can be ({bound}).',
  linkDamaged: 'This link to a shared run is damaged or cut short, so it cannot be played.',
  linkTooLarge: 'This link to a shared run is damaged or too large: it holds more than a recording can be ({bound}), ' +
                'so it cannot be played.',
  fileNotRead: '{name} could not be read: {why}. It may have been moved or changed since the folder was chosen, or ' +
               'it cannot be read at all. Choose the folder again, or use the built-in data.',
  dataCut: 'data.bin has {got} bytes, not {want}',
  notLoadedFile: '{url} could not be loaded',
  scriptSilent: 'the input script {url} did not come: its server sent nothing in {seconds} s',
  scriptTrickle: 'the input script {url} did not come: its server sent {sent} bytes of it, and then less than ' +
                 '{least} in {seconds} s',
  scriptFailed: 'the input script {address}: {why}',
  notFetched: 'it could not be fetched',
  noCors: 'its server ({origin}) does not let other sites read it (no Access-Control-Allow-Origin)',
  unreachable: "its server ({origin}) could not be reached, or this page's policy does not allow it",
  scriptTooLarge: 'the input script {url} is larger than a recording can be ({bound})',
};

const KOREAN = {
  watching: '공유된 플레이를 보는 중 — ',
  yourself: '직접 해 보기',
  screen: '게임 화면',
  how: '마우스 없이: 방향 키로 화살표를 움직이고(Shift를 누르면 세밀하게), Enter나 Space로 클릭, Backspace로 ' +
       '오른쪽 클릭합니다. 게임패드는 스틱이나 방향 패드로 움직이고, A로 클릭, B로 오른쪽 클릭합니다.',
  loading: '게임을 불러오는 중…',
  fullscreen: '전체 화면',
  messages: '알림',
  builtin: '내장 데이터 사용',
  close: '닫기',
  bar: '게임',
  fullscreenTip: '전체 화면 (F11)',
  scalingTip: '선명하게: 화면을 충분히 채울 때는 픽셀을 정수 배로 키웁니다. 꽉 차게: 언제나 화면을 가득 채웁니다.',
  screenshot: '스크린샷',
  screenshotTip: '화면을 PNG로 저장 (F12)',
  choose: '내 데이터 파일…',
  chooseTip: '내 데이터 파일이 든 폴더로 플레이하기',
  faceDatTip: '게임이 마지막으로 기록한 얼굴 프로필 내려받기',
  video: '동영상 녹화',
  videoTip: '게임 화면을 동영상으로 녹화하기',
  recording: '플레이 기록 내려받기',
  recordingTip: '게임이 그대로 다시 재생하는, 이 플레이의 마우스 입력',
  share: '이 플레이 공유',
  shareTip: '어느 브라우저에서나 이 플레이를 다시 보여 주는 링크',
  pause: '일시 정지',
  pauseTip: '게임의 시간을 멈추고 나중에 이어 하기',
  again: '다시 하기',

  crisp: '선명하게',
  fit: '꽉 차게',
  scaling: '크기 조절: {mode}',
  noVideo: '동영상 녹화 불가',
  stopVideo: '녹화 중지',
  noVideoTip: '이 브라우저에서는 게임을 동영상으로 녹화할 수 없습니다({why}).',
  goOn: '계속',
  playGame: '게임 하기',

  screenShows: '게임 화면: {scene}',
  screenGrade: '게임 화면: {scene}, 등급 {grade}',
  sceneStartup: '시작 점검',
  sceneLogo: '제작사 로고',
  sceneTitle: '타이틀 화면',
  sceneFaceShape: '얼굴형 선택 화면',
  sceneHair: '머리 선택 화면',
  sceneEyes: '눈 선택 화면',
  sceneNose: '코 선택 화면',
  sceneMouth: '입 선택 화면',
  sceneExtras: '소품 선택 화면',
  sceneShaded: '음영을 넣은 내 얼굴 윤곽',
  sceneResult: '결과',
  sceneFarewell: '작별 인사',

  announceLoading: '게임을 불러오는 중입니다',
  announceRunning: '게임이 실행 중입니다',
  announceEnded: '플레이가 끝났습니다',
  announceReading: '파일 {count}개를 읽는 중입니다',
  announcePad: '게임패드: 스틱이나 방향 패드로 화살표를 움직이고, A로 클릭, B로 오른쪽 클릭합니다',

  loadingPercent: '게임을 불러오는 중… {percent}%',
  readingFiles: '파일 {count}개를 읽는 중… {n}',
  loadingScript: '입력 스크립트 {address} 불러오는 중… {bytes}바이트',

  otherTabWrote: '게임을 연 다른 탭이 FACE.DAT를 새로 기록했습니다. 이 탭이 기록한 것은 그것으로 대체되었습니다.',
  scriptEnded: '입력 스크립트가 끝났습니다. 이제부터 마우스로 직접 플레이하세요.',
  sharedRunEnded: '공유된 플레이가 게임보다 먼저 끝났습니다. 이제부터 직접 플레이할 수 있지만, 이 플레이가 기록하는 ' +
                  '것은 보관되지 않습니다. 나만의 플레이는 직접 해 보기로 시작하세요.',
  runEnded: '플레이가 끝났습니다: {report}',
  ownDataStopped: '내 데이터 폴더로는 플레이할 수 없습니다. 그 이유는 게임 화면에 나와 있습니다.',
  cannotRecord: '이 브라우저에서는 게임을 동영상으로 녹화할 수 없습니다: {why}',
  noVideoType: '녹화할 수 있는 동영상 형식이 없음',
  recordedNothing: '아무것도 녹화되지 않음',
  videoEmpty: '브라우저가 동영상을 전혀 녹화하지 못해 파일을 저장하지 않았습니다. 이 브라우저에서는 게임을 ' +
              '동영상으로 녹화할 수 없습니다.',
  refusedInFrame: '브라우저가 여기서는 전체 화면을 허용하지 않았습니다. 게임을 넣은 페이지가 전체 화면을 허용해야 ' +
                  '합니다(<iframe allow="fullscreen">). 아니면 게임을 별도의 탭에서 여세요.',
  refusedWithoutFocus: '브라우저의 다른 창(다운로드 목록 등)에 포커스가 있어 전체 화면이 거부되었습니다. 페이지가 ' +
                       '포커스를 되찾으면 전체 화면이 됩니다. 그 창을 닫거나 게임을 클릭하세요.',
  refused: '브라우저가 전체 화면을 거부했습니다({why}).',
  noFullscreen: '이 브라우저는 페이지에 전체 화면을 제공하지 않습니다.',
  faceDatNotKept: 'FACE.DAT를 보관하지 못했습니다. 이 페이지의 브라우저 저장 공간이 가득 찼거나 꺼져 있어서, ' +
                  '페이지를 닫으면 얼굴이 사라집니다. 지금 FACE.DAT 버튼으로 내려받으세요.',
  faceDatReplaced: '게임을 연 모든 탭이 FACE.DAT 하나를 함께 씁니다. 다른 탭이 기록한 것은 이 탭의 것으로 대체되었습니다.',
  askLinkAgain: '링크를 다시 보내 달라고 하세요.',
  askLinkOrPlay: '링크를 다시 보내 달라고 하거나, 직접 게임을 하세요.',
  folderEmpty: '그 폴더에는 파일이 없습니다.',
  folderWithout: '그 폴더에는 게임의 데이터 파일이 하나도 없습니다(다른 파일 {count}개).',
  noCode: '게임 코드가 없으면 어떤 데이터로도 플레이할 수 없습니다.',
  folderRead: '{folder}에서 파일 {count}개를 읽었습니다. 게임 코드를 다 불러오면 이 파일로 게임이 시작됩니다.',
  dropOne: '플레이 기록은 한 번에 하나씩 끌어다 놓으세요.',
  stillLoading: '게임을 아직 불러오는 중입니다.',
  twoRuns: '이 주소에는 플레이가 둘 들어 있습니다. 페이지는 입력 스크립트({address})가 아니라 링크의 공유된 ' +
           '플레이를 재생합니다.',
  noWebAssembly: '이 브라우저는 게임에 필요한 WebAssembly를 실행할 수 없습니다.',
  notLoaded: '게임을 불러오지 못했습니다: {why}',
  dataNotLoaded: '게임을 불러오지 못했습니다: {why}.\n내 데이터 파일로는 여전히 플레이할 수 있습니다(내 데이터 파일…).',
  scriptNotPlayed: '입력 스크립트를 재생할 수 없습니다: {why}.\n' +
                   '직접 게임을 하거나(게임 하기), 플레이 기록을 페이지에 끌어다 놓을 수 있습니다.',
  codeNotStarted: '게임 코드를 시작하지 못했습니다: {why}',
  gameStopped: '게임이 멈췄습니다: {why}',
  linkCopied: '이 플레이의 링크를 복사했습니다({length}자). 링크를 여는 사람은 누구나 이 플레이를 볼 수 있습니다.',
  linkNotCopied: '이 플레이의 링크입니다(브라우저가 복사해 주지 않았으니, 선택해서 직접 복사하세요):',
  linkField: '이 플레이의 링크',
  droppedTooLarge: '{name} 파일은 플레이 기록의 최대 크기({bound})보다 큽니다.',
  linkDamaged: '공유된 플레이의 링크가 손상되었거나 잘려서 재생할 수 없습니다.',
  linkTooLarge: '공유된 플레이의 링크가 손상되었거나 너무 큽니다. 플레이 기록의 최대 크기({bound})보다 많은 내용이 ' +
                '들어 있어 재생할 수 없습니다.',
  fileNotRead: '{name} 파일을 읽지 못했습니다: {why}. 폴더를 고른 뒤에 옮겨졌거나 바뀌었을 수도 있고, 아예 읽을 수 ' +
               '없는 파일일 수도 있습니다. 폴더를 다시 고르거나 내장 데이터를 사용하세요.',
  dataCut: 'data.bin의 크기가 {want}바이트가 아니라 {got}바이트입니다',
  notLoadedFile: '{url} 파일을 불러오지 못했습니다',
  scriptSilent: '입력 스크립트({url})가 오지 않았습니다. 서버가 {seconds}초 동안 아무것도 보내지 않았습니다',
  scriptTrickle: '입력 스크립트({url})가 오지 않았습니다. 서버가 {sent}바이트를 보낸 뒤로 {seconds}초 동안 ' +
                 '{least}바이트도 보내지 않았습니다',
  scriptFailed: '입력 스크립트 {address}: {why}',
  notFetched: '가져올 수 없습니다',
  noCors: '서버({origin})가 다른 사이트에서 읽는 것을 허용하지 않습니다(Access-Control-Allow-Origin 없음)',
  unreachable: '서버({origin})에 연결할 수 없거나, 이 페이지의 정책이 허용하지 않습니다',
  scriptTooLarge: '입력 스크립트({url})가 플레이 기록의 최대 크기({bound})보다 큽니다',
};

export const TEXTS = { en: ENGLISH, ko: KOREAN };

// The language of the first tag of `languages` (BCP 47, any letter case) whose primary subtag has a table;
// English when none has.
export function pickLanguage(languages) {
  for (const tag of languages) {
    const primary = String(tag).split(/[-_]/)[0].toLowerCase();
    if (Object.hasOwn(TEXTS, primary)) return primary;
  }
  return 'en';
}

// The page's language, once: the address's ?lang= first, then the browser's languages. Outside a browser (the
// modules' own tests) it is English.
function pageLanguage() {
  if (typeof window !== 'object') return 'en';
  const asked = new URLSearchParams(location.search).get('lang');
  const browsers = navigator.languages && navigator.languages.length ? navigator.languages : [navigator.language || ''];
  return pickLanguage(asked ? [asked, ...browsers] : browsers);
}
export const LANGUAGE = pageLanguage();

// The text `key` of `language`'s table, its {name}s filled from `values`.
export function textIn(language, key, values = {}) {
  const template = TEXTS[language][key];
  if (template === undefined) throw new Error(`the page has no text "${key}"`);
  return template.replace(/\{(\w+)\}/g, (whole, name) => (Object.hasOwn(values, name) ? String(values[name]) : whole));
}

// The text `key` in the page's language.
export const pageText = (key, values) => textIn(LANGUAGE, key, values);

// index.html's own texts, filled in at start: an element's data-text is its text, data-text-title its title and
// data-text-label its aria-label.
export function fillPage(root = document) {
  root.documentElement.lang = LANGUAGE;
  for (const element of root.querySelectorAll('[data-text]')) element.textContent = pageText(element.dataset.text);
  for (const element of root.querySelectorAll('[data-text-title]')) element.title = pageText(element.dataset.textTitle);
  for (const element of root.querySelectorAll('[data-text-label]'))
    element.setAttribute('aria-label', pageText(element.dataset.textLabel));
}
