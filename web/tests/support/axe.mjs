// The accessibility check: axe-core (pinned in web/package.json) injected into the page,
// with the rules of WCAG 2.1 A and AA and axe's best practices.
import {readFileSync} from 'node:fs';
import {createRequire} from 'node:module';

const require = createRequire(import.meta.url);
const axeSource = readFileSync(require.resolve('axe-core/axe.min.js'), 'utf8');
const tags = ['wcag2a', 'wcag2aa', 'wcag21a', 'wcag21aa', 'best-practice'];

// The violations on the page as it is now, each as "rule: target, …" for a readable failure.
export async function accessibilityViolations(page) {
  if (!(await page.evaluate(() => 'axe' in window))) {
    await page.addScriptTag({content: axeSource});
  }
  const violations = await page.evaluate(
      (values) => window.axe.run(document, {runOnly: {type: 'tag', values}}).then(
          (result) => result.violations.map((v) => ({id: v.id, targets: v.nodes.map((n) => n.target.join(' '))}))),
      tags);
  return violations.map(({id, targets}) => `${id}: ${targets.join(', ')}`);
}
