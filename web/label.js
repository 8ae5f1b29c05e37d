// The canvas's label for screen readers: the scene shown, and the grade at the result, from the scenes the
// game begins and the files it opens.
import { pageText } from './texts.js';

// Each scene's words in texts.js.
const SCENES = {
  StartupChecks: 'sceneStartup', Fonts: 'sceneStartup', Logo: 'sceneLogo', Intro: 'sceneTitle', Backdrop: 'sceneTitle',
  FaceShapeBoard: 'sceneFaceShape', SelectionBoard2: 'sceneHair', SelectionBoard3: 'sceneEyes',
  SelectionBoard4: 'sceneNose', SelectionBoard5: 'sceneMouth', SelectionBoard6: 'sceneExtras',
  ShadedFace: 'sceneShaded', Result: 'sceneResult', Farewell: 'sceneFarewell',
};

function sceneWords(name) {
  return Object.hasOwn(SCENES, name) ? pageText(SCENES[name]) : name.replace(/([a-z])([A-Z0-9])/g, '$1 $2').toLowerCase();
}

export class SceneLabel {
  constructor() {
    this.scene = '';
    this.grade = '';
  }

  clear() {
    this.scene = '';
    this.grade = '';
  }

  // A trace event of the game's; true when the label changed.
  traced(event, detail) {
    if (event === 'begin') {
      this.scene = detail;
      this.grade = '';  // the grade is opened once the result has begun
      return true;
    }
    const grade = event === 'open' && /^LV([A-E])\.SPR$/i.exec(detail);
    if (!grade) return false;
    this.grade = grade[1].toUpperCase();
    return true;
  }

  text() {
    if (!this.scene) return pageText('screen');
    const scene = sceneWords(this.scene);
    return this.grade ? pageText('screenGrade', { scene, grade: this.grade }) : pageText('screenShows', { scene });
  }
}
